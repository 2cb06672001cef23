; The setup program of Ostrana™ Zamber, ZamberSetup-<version>.exe (64-bit).
;
; It installs zamber.exe, zambersvc.exe, zamberdisabler.exe, zamberctl.exe and
; ZamberHelp.chm into the 64-bit program folder "Zamber", registers the service
; "ZBD" with "zambersvc.exe -install" and starts it, creates the start menu folder
; "Zamber" and the uninstall entry. Over an installation that is there it
; upgrades: the service is stopped and waited for, the programs are replaced
; and the service is started again; tasks, Options.ini and LogFile.txt stay.
;
;   ZamberSetup-<version>.exe [/S] [/D=<folder>]     /S: silent, for deployment
;   uninstall.exe [/S] [/REMOVEDATA]                 /REMOVEDATA: tasks and log too
;
; Exit code 0 when everything is done; 2 with a message when something failed
; (a message box, or in silent mode a line on the console the setup was
; started from); 1 when the user cancelled.
;
; Built by CMake (installer/CMakeLists.txt) with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DVERSION4=1.0.0.0 -DBIN=<programs>
;            -DASSETS=<assets> -DOUTFILE=<setup program> zamber.nsi

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Ostrana™ Zamber"
!define COMPANY "Ostrana"
!define SERVICE "ZBD"
!define SERVICE_DISPLAY "Zamber"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zamber"
!define TASKS_KEY "Software\Tavrel\Orvik"
!define FORM_POSITIONS_KEY "Software\VB and VBA Program Settings\zamber"
!define SERVICE_KEY "SYSTEM\CurrentControlSet\Services\${SERVICE}"
!define EXIT_FAILED 2
; Seconds to wait for the service to stop, to start, to be registered or removed.
!define SERVICE_WAIT 60

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zamber"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; A file that cannot be replaced ends the setup; it is never skipped.
AllowSkipFiles off
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var Installed        ; 1: an earlier installation by this setup is there
Var StartService     ; 1: start the service at the end

; ---- pages -----------------------------------------------------------------

!define MUI_ICON "${ASSETS}/zamber.ico"
!define MUI_UNICON "${ASSETS}/zamber.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ASSETS}/setup_welcome.bmp"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert ${PRODUCT} ${VERSION}: den Dienst „Zamber“, der Programme zeitgesteuert startet, die Verwaltung der Tasks und die Hilfe.$\r$\n$\r$\nEine vorhandene Installation wird aktualisiert; Tasks, Einstellungen und Protokoll bleiben erhalten.$\r$\n$\r$\nKlicken Sie auf Weiter, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zamber.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Zamber-Verwaltung öffnen"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "Die Programme werden entfernt. Tasks, Einstellungen und Protokoll bleiben erhalten, außer Sie wählen sie hier ab."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Ostrana Zamber – Setup"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "OriginalFilename" "ZamberSetup-${VERSION}.exe"

; ---- helpers, for the setup and (prefixed "un.") for the uninstaller -------

!macro HELPERS UN

; Ends the setup with the message on the stack: it goes to the list of details,
; to a message box (not in silent mode) and to the console the setup was
; started from (its error output, or the console of the parent process), and
; the setup ends with exit code 2.
Function ${UN}Fail
    Exch $0
    DetailPrint "Fehler: $0"
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    IfSilent 0 +2
        Call ${UN}WriteToConsole
    SetErrorLevel ${EXIT_FAILED}
    Quit
FunctionEnd

; Writes $0 with a line end to the standard error output as UTF-8; without one,
; to the console of the parent process. Changes $0 to $3.
Function ${UN}WriteToConsole
    StrCpy $3 "ZamberSetup: $0$\r$\n"
    System::Call 'kernel32::GetStdHandle(i -12) p.r1'
    ${If} $1 P<> 0
    ${AndIf} $1 P<> -1
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r3, i -1, p 0, i 0, p 0, p 0) i.r2'
        ${If} $2 > 1
            System::Alloc $2
            Pop $0
            System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r3, i -1, p r0, i r2, p 0, p 0) i.r2'
            IntOp $2 $2 - 1
            System::Call 'kernel32::WriteFile(p r1, p r0, i r2, *i 0, p 0) i.r2'
            System::Free $0
            ${If} $2 <> 0
                Return
            ${EndIf}
        ${EndIf}
    ${EndIf}
    System::Call 'kernel32::AttachConsole(i -1) i.r2'
    ${If} $2 <> 0
        System::Call 'kernel32::CreateFileW(w "CONOUT$$", i 0x40000000, i 2, p 0, i 3, i 0, p 0) p.r1'
        ${If} $1 P<> -1
            StrLen $2 $3
            System::Call 'kernel32::WriteConsoleW(p r1, w r3, i r2, *i 0, p 0)'
            System::Call 'kernel32::CloseHandle(p r1)'
        ${EndIf}
    ${EndIf}
FunctionEnd

; Pushes the state of the service: 1 stopped, 2 start pending, 3 stop pending,
; 4 running, 5-7 continue/pause pending or paused; 0 when it is not registered.
Function ${UN}ServiceState
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $0 0
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
    ${If} $1 P<> 0
        System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 4) p.r2'
        ${If} $2 P<> 0
            System::Call '*(&i28) p.r3'
            System::Call 'advapi32::QueryServiceStatus(p r2, p r3) i.r0'
            ${If} $0 <> 0
                System::Call '*$3(i, i .r0)'
            ${Else}
                StrCpy $0 -1
            ${EndIf}
            System::Free $3
            System::Call 'advapi32::CloseServiceHandle(p r2)'
        ${EndIf}
        System::Call 'advapi32::CloseServiceHandle(p r1)'
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; WaitForService STATE: waits up to SERVICE_WAIT seconds until the service is in
; STATE (0: not registered); pushes 1 when it got there, else 0.
Function ${UN}WaitForService
    Exch $0   ; the state wanted, then the answer
    Push $1
    Push $2
    StrCpy $2 0
    ${Do}
        Call ${UN}ServiceState
        Pop $1
        ${If} $1 = $0
            StrCpy $0 1
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
        ${If} $2 > ${SERVICE_WAIT}0
            StrCpy $0 0
            ${Break}
        ${EndIf}
        Sleep 100
    ${Loop}
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; Sends the service the stop request unless it is stopped, and waits until it
; has stopped and its program has ended; fails the setup when it does not.
Function ${UN}StopService
    Push $0
    Push $1
    Push $2
    Call ${UN}ServiceState
    Pop $0
    ${If} $0 > 1
        DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ wird angehalten …"
        System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
        System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x24) p.r2'
        System::Call '*(&i28) p.r0'
        System::Call 'advapi32::ControlService(p r2, i 1, p r0) i'
        System::Free $0
        System::Call 'advapi32::CloseServiceHandle(p r2)'
        System::Call 'advapi32::CloseServiceHandle(p r1)'
        Push 1
        Call ${UN}WaitForService
        Pop $0
        ${If} $0 <> 1
            Push "Der Dienst „${SERVICE_DISPLAY}“ (${SERVICE}) hat nicht innerhalb von ${SERVICE_WAIT} Sekunden angehalten. Beenden Sie ihn (sc stop ${SERVICE}) und starten Sie das Setup erneut."
            Call ${UN}Fail
        ${EndIf}
    ${EndIf}
    ; The program ends a moment after the service reports "stopped".
    Push "$INSTDIR\zambersvc.exe"
    Call ${UN}WaitUntilReplaceable
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; IsLocked PATH: pushes 1 when the file is there and cannot be opened for
; writing (a running program holds it), else 0.
Function ${UN}IsLocked
    Exch $0
    Push $1
    ${If} ${FileExists} "$0"
        ClearErrors
        FileOpen $1 "$0" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
            StrCpy $0 0
        ${EndIf}
    ${Else}
        StrCpy $0 0
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd

; WaitUntilReplaceable PATH: waits up to 10 seconds until the file can be
; written; fails the setup when a program still holds it.
Function ${UN}WaitUntilReplaceable
    Exch $0
    Push $1
    Push $2
    StrCpy $2 0
    ${Do}
        Push $0
        Call ${UN}IsLocked
        Pop $1
        ${IfThen} $1 = 0 ${|} ${Break} ${|}
        IntOp $2 $2 + 1
        ${If} $2 > 100
            Push "Die Datei „$0“ wird von einem laufenden Programm benutzt und kann nicht ersetzt oder entfernt werden. Beenden Sie das Programm (zum Beispiel die Zamber-Verwaltung) und starten Sie das Setup erneut."
            Call ${UN}Fail
        ${EndIf}
        Sleep 100
    ${Loop}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; FailIfLocked PATH: fails the setup when a running program holds the file.
Function ${UN}FailIfLocked
    Exch $0
    Push $1
    Push $0
    Call ${UN}IsLocked
    Pop $1
    ${If} $1 = 1
        Push "Die Datei „$0“ wird von einem laufenden Programm benutzt und kann nicht ersetzt oder entfernt werden. Beenden Sie das Programm (zum Beispiel die Zamber-Verwaltung) und starten Sie das Setup erneut."
        Call ${UN}Fail
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; Fails the setup when a program file in the program folder, other than the
; service's own, is held by a running program. Checked before the service is
; touched, so that a failed setup leaves everything as it was.
Function ${UN}CheckProgramsNotRunning
    Push "$INSTDIR\zamber.exe"
    Call ${UN}FailIfLocked
    Push "$INSTDIR\zamberdisabler.exe"
    Call ${UN}FailIfLocked
    Push "$INSTDIR\zamberctl.exe"
    Call ${UN}FailIfLocked
    Push "$INSTDIR\ZamberHelp.chm"
    Call ${UN}FailIfLocked
FunctionEnd

!macroend

!insertmacro HELPERS ""
!insertmacro HELPERS "un."

; ---- setup ------------------------------------------------------------------

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ${IfNot} ${RunningX64}
        Push "${PRODUCT} läuft nur auf einem 64-Bit-Windows."
        Call Fail
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        Push "Für die Installation von ${PRODUCT} sind Administratorrechte nötig. Starten Sie das Setup als Administrator."
        Call Fail
    ${EndIf}
    StrCpy $Installed 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $Installed 1
    ${EndIf}
FunctionEnd

; An upgrade goes into the folder of the installation that is there.
Function SkipFolderOnUpgrade
    ${If} $Installed = 1
        Abort
    ${EndIf}
FunctionEnd

Section "Zamber" SecMain
    SectionIn RO
    SetShellVarContext all
    SetRegView 64

    ; What another program holds is found before anything changes.
    Call CheckProgramsNotRunning

    ; A service that is there: stopped for the upgrade, started again at the
    ; end unless the administrator has disabled it (start type 4).
    StrCpy $StartService 1
    Call ServiceState
    Pop $0
    ${If} $0 <> 0
        ReadRegDWORD $1 HKLM "${SERVICE_KEY}" "Start"
        ${If} $1 = 4
            StrCpy $StartService 0
            DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ ist deaktiviert und wird nach der Aktualisierung nicht gestartet."
        ${EndIf}
        Call StopService
    ${EndIf}

    DetailPrint "Programme werden nach $INSTDIR kopiert …"
    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "${BIN}/zamber.exe"
    File "${BIN}/zambersvc.exe"
    File "${BIN}/zamberdisabler.exe"
    File "${BIN}/zamberctl.exe"
    File "${BIN}/ZamberHelp.chm"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The service: registered with this folder's zambersvc.exe. A registration
    ; that points elsewhere (an earlier copy in another folder) is replaced.
    Call ServiceState
    Pop $0
    ${If} $0 <> 0
        ReadRegStr $1 HKLM "${SERVICE_KEY}" "ImagePath"
        ${If} $1 != '"$INSTDIR\zambersvc.exe"'
        ${AndIf} $1 != "$INSTDIR\zambersvc.exe"
            DetailPrint "Die Anmeldung des Dienstes zeigt auf $1 und wird erneuert."
            ExecWait '"$INSTDIR\zambersvc.exe" -uninstall' $0
            Push 0
            Call WaitForService
            Pop $0
            ${If} $0 <> 1
                Push "Die alte Anmeldung des Dienstes „${SERVICE_DISPLAY}“ ließ sich nicht entfernen."
                Call Fail
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Call ServiceState
    Pop $0
    ${If} $0 = 0
        DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ wird eingerichtet …"
        ClearErrors
        ExecWait '"$INSTDIR\zambersvc.exe" -install' $0
        ${If} ${Errors}
        ${OrIf} $0 <> 0
            Push "Der Dienst „${SERVICE_DISPLAY}“ ließ sich nicht einrichten (zambersvc.exe -install, Fehler $0)."
            Call Fail
        ${EndIf}
        Push 1
        Call WaitForService
        Pop $0
        ${If} $0 <> 1
            Push "Der Dienst „${SERVICE_DISPLAY}“ ist nach zambersvc.exe -install nicht angemeldet."
            Call Fail
        ${EndIf}
        StrCpy $StartService 1
    ${EndIf}

    ${If} $StartService = 1
        DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ wird gestartet …"
        System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
        System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x14) p.r2'
        System::Call 'advapi32::StartServiceW(p r2, i 0, p 0) i.r0 ? e'
        Pop $3
        System::Call 'advapi32::CloseServiceHandle(p r2)'
        System::Call 'advapi32::CloseServiceHandle(p r1)'
        Push 4
        Call WaitForService
        Pop $0
        ${If} $0 <> 1
            Push "Der Dienst „${SERVICE_DISPLAY}“ (${SERVICE}) ließ sich nicht starten (Fehler $3)."
            Call Fail
        ${EndIf}
    ${EndIf}

    DetailPrint "Startmenü und Eintrag unter „Programme und Features“ …"
    CreateDirectory "$SMPROGRAMS\Zamber"
    CreateShortcut "$SMPROGRAMS\Zamber\Zamber.lnk" "$INSTDIR\zamber.exe" "" "$INSTDIR\zamber.exe" 0 \
        SW_SHOWNORMAL "" "Tasks verwalten, den Dienst steuern und das Protokoll lesen"
    CreateShortcut "$SMPROGRAMS\Zamber\Zamber-Hilfe.lnk" "$INSTDIR\ZamberHelp.chm" "" "" 0 \
        SW_SHOWNORMAL "" "Hilfe zu ${PRODUCT}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\zamber.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; ---- uninstaller --------------------------------------------------------------

Section "un.Programme" UnSecPrograms
    SectionIn RO
    SetShellVarContext all
    SetRegView 64

    Call un.CheckProgramsNotRunning
    Call un.StopService

    Call un.ServiceState
    Pop $0
    ${If} $0 <> 0
        DetailPrint "Die Anmeldung des Dienstes „${SERVICE_DISPLAY}“ wird entfernt …"
        ExecWait '"$INSTDIR\zambersvc.exe" -uninstall' $0
        Push 0
        Call un.WaitForService
        Pop $0
        ${If} $0 <> 1
            Push "Die Anmeldung des Dienstes „${SERVICE_DISPLAY}“ (${SERVICE}) ließ sich nicht entfernen."
            Call un.Fail
        ${EndIf}
    ${EndIf}

    Delete "$INSTDIR\zamber.exe"
    Delete "$INSTDIR\zambersvc.exe"
    Delete "$INSTDIR\zamberdisabler.exe"
    Delete "$INSTDIR\zamberctl.exe"
    Delete "$INSTDIR\ZamberHelp.chm"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Zamber\Zamber.lnk"
    Delete "$SMPROGRAMS\Zamber\Zamber-Hilfe.lnk"
    RMDir "$SMPROGRAMS\Zamber"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Auch Tasks und Protokoll entfernen" UnSecData
    SetRegView 64
    DetailPrint "Tasks, Einstellungen und Protokoll werden entfernt …"
    Delete "$INSTDIR\Options.ini"
    Delete "$INSTDIR\LogFile.txt"
    DeleteRegKey HKLM "${TASKS_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Tavrel"
    DeleteRegKey HKCU "${FORM_POSITIONS_KEY}"
SectionEnd

; The folder goes when nothing is left in it (kept data keeps it).
Section "-un.Ordner"
    RMDir "$INSTDIR"
SectionEnd

LangString DESC_UnSecPrograms ${LANG_GERMAN} "Die Programme, den Dienst „${SERVICE_DISPLAY}“, das Startmenü und den Eintrag unter „Programme und Features“."
LangString DESC_UnSecData ${LANG_GERMAN} "Die Tasks in der Registrierung, Options.ini und das Protokoll LogFile.txt."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${UnSecPrograms} $(DESC_UnSecPrograms)
    !insertmacro MUI_DESCRIPTION_TEXT ${UnSecData} $(DESC_UnSecData)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
    SetShellVarContext all
    SetRegView 64
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        Push "Für das Entfernen von ${PRODUCT} sind Administratorrechte nötig. Starten Sie die Deinstallation als Administrator."
        Call un.Fail
    ${EndIf}
    ; /REMOVEDATA: tasks, Options.ini and LogFile.txt go too.
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${UnSecData} ${SF_SELECTED}
    ${EndIf}
FunctionEnd
