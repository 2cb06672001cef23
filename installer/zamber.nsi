; The setup program of Ostrana™ Zamber, ZamberSetup-<version>.exe (64-bit).
;
; It installs zamber.exe, zambersvc.exe, zamberdisabler.exe, zamberctl.exe,
; zambernotice.exe and ZamberHelp.chm into the 64-bit program folder
; "Zamber", gives that folder a protected access control list (owner
; Administrators; Administrators and SYSTEM full control, Users read and
; execute, nothing inherited from the folder above) or refuses the folder,
; registers the service "ZBD" with "zambersvc.exe -install" and starts it,
; creates the start menu folder "Zamber" and the uninstall entry.
;
; Over an installation that is there it upgrades without leaving it broken:
; the new files are unpacked beside the old ones first (Setup-neu); only then
; is the service stopped, each old file moved aside (Setup-alt) and the new
; one put in its place, and the service started again. Any failure after the
; stop puts the old files back and starts the service again if it ran. The
; start type the administrator chose is kept; tasks, Options.ini and the log
; stay.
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
;            -DASSETS=<assets> -DOUTFILE=<setup program> -DMSI_UPGRADE_CODE=<GUID> zamber.nsi
; BIN holds the programs, the help file and ZamberSetupActions.dll, which
; protects the folder and is not installed.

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
; Beside the program folder's files during an upgrade: the new ones before
; they are put in place, the old ones until the service runs with the new.
!define NEW_FILES "Setup-neu"
!define OLD_FILES "Setup-alt"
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
Var ServiceRan       ; 1: the service ran (or was paused) before the setup stopped it
Var StartType        ; the service's start type before the setup (2 auto, 3 manual, 4 disabled; empty: none)
Var Stage            ; unpack: the new files are being unpacked (for .onInstFailed)
Var MadeFolder       ; 1: this setup made the program folder
Var ServiceError     ; StartServiceNow: "" or why the service did not start
Var Swapped          ; how many files of FOR_EACH_PROGRAM_FILE are in place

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
; has stopped; fails the setup when it does not. Its program ends a moment
; later.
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
    Push "$INSTDIR\zambernotice.exe"
    Call ${UN}FailIfLocked
    Push "$INSTDIR\ZamberHelp.chm"
    Call ${UN}FailIfLocked
FunctionEnd

!macroend

!insertmacro HELPERS ""
!insertmacro HELPERS "un."

; un.WaitUntilReplaceable PATH: waits up to 10 seconds until the file can be
; written; fails the uninstall when a program still holds it. (The setup
; moves files aside instead, which a running program does not prevent.)
Function un.WaitUntilReplaceable
    Exch $0
    Push $1
    Push $2
    StrCpy $2 0
    ${Do}
        Push $0
        Call un.IsLocked
        Pop $1
        ${IfThen} $1 = 0 ${|} ${Break} ${|}
        IntOp $2 $2 + 1
        ${If} $2 > 100
            Push "Die Datei „$0“ wird von einem laufenden Programm benutzt und kann nicht ersetzt oder entfernt werden. Beenden Sie das Programm (zum Beispiel die Zamber-Verwaltung) und starten Sie das Setup erneut."
            Call un.Fail
        ${EndIf}
        Sleep 100
    ${Loop}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd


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
    ; The MSI package and this setup would take the same service from each other.
    System::Call 'msi::MsiEnumRelatedProductsW(w "{${MSI_UPGRADE_CODE}}", i 0, i 0, w .r1) i.r0'
    ${If} $0 = 0
        Push "${PRODUCT} ist mit dem MSI-Paket installiert. Aktualisieren Sie es mit einem neueren MSI-Paket, oder entfernen Sie es zuerst (Tasks und Protokoll bleiben erhalten)."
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

; The installation ended through NSIS's own path: a file could not be
; unpacked (a full disk, a file that cannot be written). That happens only
; before the service is touched; what was unpacked goes again.
Function .onInstFailed
    ${If} $Stage == "unpack"
        SetOutPath "$INSTDIR"
        RMDir /r "$INSTDIR\${NEW_FILES}"
        Push "Die neuen Programmdateien ließen sich nicht nach „$INSTDIR\${NEW_FILES}“ entpacken (ist der Datenträger voll?). An der Installation wurde nichts geändert."
        Call Fail
    ${EndIf}
FunctionEnd

; Gives the program folder its protection; refuses the folder, with the
; reason, when that cannot be done (a FAT drive, a share) or does not hold.
Function ProtectFolder
    InitPluginsDir
    File "/oname=$PLUGINSDIR\ZamberSetupActions.dll" "${BIN}/ZamberSetupActions.dll"
    StrCpy $1 ""
    System::Call '$PLUGINSDIR\ZamberSetupActions.dll::ProtectFolderW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i.r0 ?u'
    ${If} $0 != 0
        ${If} $1 == ""
            StrCpy $1 "Der Ordner „$INSTDIR“ lässt sich nicht schützen (ZamberSetupActions.dll: $0)."
        ${EndIf}
        ${If} $MadeFolder = 1
            RMDir "$INSTDIR"
        ${EndIf}
        Push $1
        Call Fail
    ${EndIf}
    DetailPrint "Der Ordner $INSTDIR ist geschützt: nur Administratoren und SYSTEM dürfen dort schreiben."
FunctionEnd

; Asks the service control manager to start the service and waits until it
; runs; ServiceError is "" when it does, else the Windows error code.
Function StartServiceNow
    Push $0
    Push $1
    Push $2
    DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ wird gestartet …"
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
    System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x14) p.r2'
    System::Call 'advapi32::StartServiceW(p r2, i 0, p 0) i.r0 ? e'
    Pop $ServiceError
    System::Call 'advapi32::CloseServiceHandle(p r2)'
    System::Call 'advapi32::CloseServiceHandle(p r1)'
    Push 4
    Call WaitForService
    Pop $0
    ${If} $0 = 1
        StrCpy $ServiceError ""
    ${ElseIf} $ServiceError = 0
        StrCpy $ServiceError "Zeitüberschreitung"
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Gives the service back the start type it had (manual or disabled), after
; it was registered anew.
Function RestoreStartType
    ${If} $StartType = 3
    ${OrIf} $StartType = 4
        System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
        System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x2) p.r2'
        System::Call 'advapi32::ChangeServiceConfigW(p r2, i 0xFFFFFFFF, i $StartType, i 0xFFFFFFFF, p 0, p 0, p 0, p 0, p 0, p 0, p 0) i.r0'
        System::Call 'advapi32::CloseServiceHandle(p r2)'
        System::Call 'advapi32::CloseServiceHandle(p r1)'
        DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ behält die Startart $StartType."
    ${EndIf}
FunctionEnd

; SwapFile NAME: moves the installed file aside into OLD_FILES and puts the
; new one from NEW_FILES in its place. Pushes "" or the reason it failed.
Function SwapFile
    Exch $0
    Push $1
    StrCpy $1 ""
    ${If} ${FileExists} "$INSTDIR\$0"
        ClearErrors
        Rename "$INSTDIR\$0" "$INSTDIR\${OLD_FILES}\$0"
        ${If} ${Errors}
            StrCpy $1 "Die Datei „$INSTDIR\$0“ ließ sich nicht ersetzen: ein anderes Programm hält sie geöffnet."
        ${EndIf}
    ${EndIf}
    ${If} $1 == ""
        ClearErrors
        Rename "$INSTDIR\${NEW_FILES}\$0" "$INSTDIR\$0"
        ${If} ${Errors}
            StrCpy $1 "Die neue Datei „$0“ ließ sich nicht nach „$INSTDIR“ bringen."
        ${EndIf}
    ${EndIf}
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

; PutBack NAME: puts back what SwapFile did: the old file from OLD_FILES in
; its place again, instead of the new one; a new file that had no old one
; goes. $R2 counts the files of FOR_EACH_PROGRAM_FILE that were swapped
; ($R2 < $Swapped). Pushes "" or the reason it failed.
Function PutBack
    Exch $0
    Push $1
    StrCpy $1 ""
    ${If} ${FileExists} "$INSTDIR\${OLD_FILES}\$0"
        ${If} ${FileExists} "$INSTDIR\$0"
            ClearErrors
            Delete "$INSTDIR\$0"
            ${If} ${Errors}
                StrCpy $1 " Die neue Datei „$0“ ließ sich nicht entfernen."
            ${EndIf}
        ${EndIf}
        ClearErrors
        Rename "$INSTDIR\${OLD_FILES}\$0" "$INSTDIR\$0"
        ${If} ${Errors}
            StrCpy $1 "$1 Die alte Datei „$0“ liegt noch in „$INSTDIR\${OLD_FILES}“."
        ${EndIf}
    ${ElseIf} $R2 < $Swapped
        ClearErrors
        Delete "$INSTDIR\$0"
        ${If} ${Errors}
            StrCpy $1 " Die neue Datei „$0“ ließ sich nicht entfernen."
        ${EndIf}
    ${EndIf}
    IntOp $R2 $R2 + 1
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

!macro FOR_EACH_PROGRAM_FILE MACRO
    !insertmacro ${MACRO} "zamber.exe"
    !insertmacro ${MACRO} "zambersvc.exe"
    !insertmacro ${MACRO} "zamberdisabler.exe"
    !insertmacro ${MACRO} "zamberctl.exe"
    !insertmacro ${MACRO} "zambernotice.exe"
    !insertmacro ${MACRO} "ZamberHelp.chm"
    !insertmacro ${MACRO} "uninstall.exe"
!macroend

!macro SWAP_FILE NAME
    Push "${NAME}"
    Call SwapFile
    Pop $0
    ${If} $0 != ""
        Push $0
        Call RollBackAndFail
    ${EndIf}
    IntOp $Swapped $Swapped + 1
!macroend

!macro PUT_BACK NAME
    Push "${NAME}"
    Call PutBack
    Pop $0
    StrCpy $R1 "$R1$0"
!macroend

; RollBackAndFail REASON: after a failure behind the service's stop, the old
; files go back in place and the service is started again if it ran; then
; the setup ends with the reason and what was restored.
Function RollBackAndFail
    Pop $R0
    DetailPrint "Fehler: $R0"
    DetailPrint "Die vorige Version wird wiederhergestellt …"
    Call StopService
    StrCpy $R1 ""
    StrCpy $R2 0
    !insertmacro FOR_EACH_PROGRAM_FILE PUT_BACK
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir "$INSTDIR\${OLD_FILES}"
    ${If} $MadeFolder = 1
        RMDir "$INSTDIR"
    ${EndIf}
    ${If} $R1 == ""
        StrCpy $R0 "$R0 Der vorige Stand wurde wiederhergestellt."
    ${Else}
        StrCpy $R0 "$R0 Der vorige Stand ließ sich nicht ganz wiederherstellen:$R1"
    ${EndIf}
    ${If} $ServiceRan = 1
        Call StartServiceNow
        ${If} $ServiceError == ""
            StrCpy $R0 "$R0 Der Dienst „${SERVICE_DISPLAY}“ läuft wieder."
        ${Else}
            StrCpy $R0 "$R0 Der Dienst „${SERVICE_DISPLAY}“ ließ sich nicht wieder starten (Fehler $ServiceError)."
        ${EndIf}
    ${EndIf}
    Push $R0
    Call Fail
FunctionEnd

Section "Zamber" SecMain
    SectionIn RO
    SetShellVarContext all
    SetRegView 64

    ; What another program holds is found before anything changes.
    Call CheckProgramsNotRunning

    StrCpy $MadeFolder 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        ClearErrors
        CreateDirectory "$INSTDIR"
        ${If} ${Errors}
            Push "Der Ordner „$INSTDIR“ ließ sich nicht anlegen."
            Call Fail
        ${EndIf}
        StrCpy $MadeFolder 1
    ${EndIf}
    Call ProtectFolder

    ; The new files beside the old ones, before the service is touched.
    DetailPrint "Die neuen Programmdateien werden entpackt …"
    SetOutPath "$INSTDIR"
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir /r "$INSTDIR\${OLD_FILES}"
    ${If} ${FileExists} "$INSTDIR\${NEW_FILES}"
    ${OrIf} ${FileExists} "$INSTDIR\${OLD_FILES}"
        Push "Die Ordner „${NEW_FILES}“ und „${OLD_FILES}“ in „$INSTDIR“ lassen sich nicht leeren. An der Installation wurde nichts geändert."
        Call Fail
    ${EndIf}
    CreateDirectory "$INSTDIR\${OLD_FILES}"
    StrCpy $Stage "unpack"
    SetOutPath "$INSTDIR\${NEW_FILES}"
    SetOverwrite on
    File "${BIN}/zamber.exe"
    File "${BIN}/zambersvc.exe"
    File "${BIN}/zamberdisabler.exe"
    File "${BIN}/zamberctl.exe"
    File "${BIN}/zambernotice.exe"
    File "${BIN}/ZamberHelp.chm"
    ClearErrors
    WriteUninstaller "$INSTDIR\${NEW_FILES}\uninstall.exe"
    ${If} ${Errors}
        RMDir /r "$INSTDIR\${NEW_FILES}"
        Push "Das Deinstallationsprogramm ließ sich nicht nach „$INSTDIR\${NEW_FILES}“ schreiben. An der Installation wurde nichts geändert."
        Call Fail
    ${EndIf}
    StrCpy $Stage ""
    SetOutPath "$INSTDIR"

    ; A service that is there: its start type is kept; it is stopped for the
    ; swap and started again if it ran or starts automatically.
    StrCpy $ServiceRan 0
    StrCpy $StartType ""
    Call ServiceState
    Pop $0
    ${If} $0 <> 0
        ReadRegDWORD $StartType HKLM "${SERVICE_KEY}" "Start"
        ${If} $0 > 1
            StrCpy $ServiceRan 1
        ${EndIf}
        Call StopService
    ${EndIf}
    StrCpy $StartService 0
    ${If} $ServiceRan = 1
    ${OrIf} $StartType == ""
    ${OrIf} $StartType = 2
        StrCpy $StartService 1
    ${EndIf}
    ${If} $StartType = 4
        StrCpy $StartService 0
        DetailPrint "Der Dienst „${SERVICE_DISPLAY}“ ist deaktiviert und wird nach der Aktualisierung nicht gestartet."
    ${EndIf}

    DetailPrint "Die Programmdateien werden ersetzt …"
    StrCpy $Swapped 0
    !insertmacro FOR_EACH_PROGRAM_FILE SWAP_FILE
    RMDir "$INSTDIR\${NEW_FILES}"

    ; The service: registered with this folder's zambersvc.exe. A registration
    ; that points elsewhere (an earlier copy in another folder) is replaced,
    ; keeping its start type.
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
                Call RollBackAndFail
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
            Call RollBackAndFail
        ${EndIf}
        Push 1
        Call WaitForService
        Pop $0
        ${If} $0 <> 1
            Push "Der Dienst „${SERVICE_DISPLAY}“ ist nach zambersvc.exe -install nicht angemeldet."
            Call RollBackAndFail
        ${EndIf}
        Call RestoreStartType
    ${Else}
        ; The registration that is there is kept; -install only takes the
        ; desktop from it ("interactive service", which older versions set)
        ; and answers 1073 (ERROR_SERVICE_EXISTS).
        ClearErrors
        ExecWait '"$INSTDIR\zambersvc.exe" -install' $0
        ${If} ${Errors}
            StrCpy $1 1
        ${ElseIf} $0 <> 0
        ${AndIf} $0 <> 1073
            StrCpy $1 1
        ${Else}
            StrCpy $1 0
        ${EndIf}
        ${If} $1 = 1
            Push "Die Anmeldung des Dienstes „${SERVICE_DISPLAY}“ ließ sich nicht erneuern (zambersvc.exe -install, Fehler $0)."
            Call RollBackAndFail
        ${EndIf}
    ${EndIf}

    ${If} $StartService = 1
        Call StartServiceNow
        ${If} $ServiceError != ""
            Push "Der Dienst „${SERVICE_DISPLAY}“ (${SERVICE}) ließ sich mit den neuen Programmdateien nicht starten (Fehler $ServiceError)."
            Call RollBackAndFail
        ${EndIf}
    ${EndIf}

    ; The old files: gone once the service runs with the new ones (its old
    ; program may need a moment to end).
    StrCpy $1 0
    ${Do}
        RMDir /r "$INSTDIR\${OLD_FILES}"
        ${IfNot} ${FileExists} "$INSTDIR\${OLD_FILES}"
            ${Break}
        ${EndIf}
        IntOp $1 $1 + 1
        ${If} $1 > 50
            DetailPrint "Der Ordner $INSTDIR\${OLD_FILES} bleibt bis zum nächsten Setup."
            ${Break}
        ${EndIf}
        Sleep 200
    ${Loop}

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
    ; The program ends a moment after the service reports "stopped".
    Push "$INSTDIR\zambersvc.exe"
    Call un.WaitUntilReplaceable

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
    Delete "$INSTDIR\zambernotice.exe"
    Delete "$INSTDIR\ZamberHelp.chm"
    Delete "$INSTDIR\uninstall.exe"
    ; What an interrupted setup left beside them.
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir /r "$INSTDIR\${OLD_FILES}"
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
    Delete "$INSTDIR\LogFile.old.txt"
    Delete "$INSTDIR\LastRuns.txt"
    Delete "$INSTDIR\RunHistory.txt"
    Delete "$INSTDIR\RunHistory.old.txt"
    DeleteRegKey HKLM "${TASKS_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Tavrel"
    DeleteRegKey HKCU "${FORM_POSITIONS_KEY}"
SectionEnd

; The folder goes when nothing is left in it (kept data keeps it).
Section "-un.Ordner"
    RMDir "$INSTDIR"
SectionEnd

LangString DESC_UnSecPrograms ${LANG_GERMAN} "Die Programme, den Dienst „${SERVICE_DISPLAY}“, das Startmenü und den Eintrag unter „Programme und Features“."
LangString DESC_UnSecData ${LANG_GERMAN} "Die Tasks in der Registrierung, Options.ini, das Protokoll (LogFile.txt und LogFile.old.txt) und die Aufzeichnung der Läufe (LastRuns.txt, RunHistory.txt)."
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
    ; /REMOVEDATA: tasks, Options.ini, the log (LogFile.txt, LogFile.old.txt) and the run records go too.
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${UnSecData} ${SF_SELECTED}
    ${EndIf}
FunctionEnd
