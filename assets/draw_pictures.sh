#!/usr/bin/env bash
# Draws every picture of the management program with ImageMagick 6 and the
# DejaVu fonts (Debian: imagemagick, fonts-dejavu-core). Run it from anywhere;
# the pictures land beside this script:
#
#   splash_de.png, splash_uk.png   465 x 281  splash windows (German, English)
#   about.png                      521 x 309  about window (the version line goes below it)
#   banner_settings.png            417 x 65   settings dialog
#   banner_log.png                 473 x 65   log viewer
#   banner_editor.png              656 x 65   task editor
#   light_green.png, light_red.png 32 x 32    service status lights
#   tb_*.png                       24 x 24    toolbar buttons
#   zamber.ico                     16 to 256  program icon
#   setup_welcome.bmp              164 x 314  setup program: welcome and finish pages
#
# Sizes are the windows' twips at 96 DPI (15 twips per pixel). Small pictures
# are drawn four times larger and scaled down, for clean edges.
set -euo pipefail

OUT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

DARK='#0B3C5D'
TEAL='#1D7A8C'
LIGHT='#E8F1F5'
ACCENT='#F2A541'
GREY='#5B6B73'
BOLD=DejaVu-Sans-Bold
REGULAR=DejaVu-Sans
NAME='Ostrana™ Zamber'

# Writes 8-bit RGBA PNGs without time stamps, so that a new run changes nothing.
save() { convert "$1" -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:$2"; }

# clock SIZE FILE: the product's mark, a white clock face with a teal ring,
# dark hands at ten past ten and an orange centre, on transparent ground.
clock() {
    local s=$1 file=$2
    local c=$((s / 2)) r=$((s * 44 / 100)) ring=$((s * 6 / 100))
    local ticks=""
    for i in 0 1 2 3 4 5 6 7 8 9 10 11; do
        local len=$((i % 3 == 0 ? s * 9 / 100 : s * 5 / 100))
        ticks+="push graphic-context translate $c,$c rotate $((i * 30)) line 0,-$((r - ring)) 0,-$((r - ring - len)) pop graphic-context "
    done
    convert -size "${s}x${s}" xc:none \
        -fill white -stroke "$TEAL" -strokewidth "$ring" -draw "circle $c,$c $c,$((c - r))" \
        -stroke "$DARK" -strokewidth $((s * 3 / 100)) -draw "stroke-linecap round $ticks" \
        -strokewidth $((s * 6 / 100)) \
        -draw "stroke-linecap round push graphic-context translate $c,$c rotate -60 line 0,0 0,-$((r * 50 / 100)) pop graphic-context" \
        -strokewidth $((s * 4 / 100)) \
        -draw "stroke-linecap round push graphic-context translate $c,$c rotate 60 line 0,0 0,-$((r * 72 / 100)) pop graphic-context" \
        -stroke none -fill "$ACCENT" -draw "circle $c,$c $c,$((c - s * 6 / 100))" \
        "$file"
}

# background W H FILE: the blue-teal gradient with soft light circles.
background() {
    local w=$1 h=$2 file=$3
    convert -size "${w}x${h}" -define gradient:angle=115 gradient:"$DARK"-"$TEAL" \
        -fill 'rgba(255,255,255,0.06)' -draw "circle $((w * 85 / 100)),$((h * 15 / 100)) $((w * 85 / 100 + h * 6 / 10)),$((h * 15 / 100))" \
        -fill 'rgba(255,255,255,0.05)' -draw "circle $((w * 70 / 100)),$((h * 110 / 100)) $((w * 70 / 100 + h * 5 / 10)),$((h * 110 / 100))" \
        "$file"
}

# splash LANG SUBTITLE LOADING FILE
splash() {
    local subtitle=$1 loading=$2 file=$3
    background 465 281 "$WORK/bg.png"
    clock 440 "$WORK/clock.png"
    convert "$WORK/bg.png" \
        \( "$WORK/clock.png" -resize 110x110 \) -geometry +28+58 -composite \
        -font "$BOLD" -pointsize 29 -fill white -annotate +156+102 "$NAME" \
        -font "$REGULAR" -pointsize 14 -fill "$LIGHT" -annotate +158+130 "$subtitle" \
        -fill 'rgba(255,255,255,0.25)' -draw "rectangle 158,146 430,147" \
        -fill 'rgba(255,255,255,0.18)' -draw "roundrectangle 28,238 437,243 2,2" \
        -fill "$ACCENT" -draw "roundrectangle 28,238 190,243 2,2" \
        -font "$REGULAR" -pointsize 11 -fill "$LIGHT" -annotate +28+229 "$loading" \
        -font "$REGULAR" -pointsize 10 -fill 'rgba(232,241,245,0.75)' -gravity southeast -annotate +28+14 '© 2026 Ostrana' \
        "$WORK/splash.png"
    save "$WORK/splash.png" "$file"
}

splash 'Programme zeitgesteuert starten' 'Wird geladen …' "$OUT/splash_de.png"
splash 'Start programs on a schedule' 'Loading …' "$OUT/splash_uk.png"

# About window: the mark, the name and how to reach the maker. The version is
# not drawn: the window shows the one of the build in a line below the picture.
background 521 170 "$WORK/top.png"
clock 440 "$WORK/clock.png"
convert -size 521x309 xc:white \
    "$WORK/top.png" -geometry +0+0 -composite \
    \( "$WORK/clock.png" -resize 96x96 \) -geometry +30+37 -composite \
    -font "$BOLD" -pointsize 30 -fill white -annotate +146+84 "$NAME" \
    -font "$REGULAR" -pointsize 14 -fill "$LIGHT" -annotate +148+112 "Programme zeitgesteuert starten" \
    -fill "$ACCENT" -draw "rectangle 0,170 521,173" \
    -font "$BOLD" -pointsize 13 -fill "$DARK" -annotate +30+208 'Ostrana Software' \
    -font "$REGULAR" -pointsize 12 -fill "$GREY" \
    -annotate +30+230 'Hafenstraße 12 · 20457 Hamburg' \
    -annotate +30+250 'Telefon +49 40 555 0142' \
    -annotate +30+270 'support@ostrana.example · www.ostrana.example' \
    -font "$REGULAR" -pointsize 10 -fill "$GREY" \
    -annotate +30+296 '© 2026 Ostrana Software. Alle Rechte vorbehalten.' \
    "$WORK/about.png"
save "$WORK/about.png" "$OUT/about.png"

# banner W TITLE ICON FILE: a strip with an icon, the window's title and the product name.
banner() {
    local w=$1 title=$2 icon=$3 file=$4
    background "$w" 65 "$WORK/banner_bg.png"
    convert "$WORK/banner_bg.png" \
        \( "$icon" -resize 38x38 \) -geometry +16+13 -composite \
        -font "$BOLD" -pointsize 19 -fill white -annotate +66+32 "$title" \
        -font "$REGULAR" -pointsize 11 -fill "$LIGHT" -annotate +67+50 "$NAME" \
        -fill "$ACCENT" -draw "rectangle 0,62 $w,65" \
        "$WORK/banner.png"
    save "$WORK/banner.png" "$file"
}

# ---- icons, drawn at 96 x 96 ----
S=96

# A gear: a disc with eight teeth and a hole.
teeth=""
for a in 0 45 90 135; do
    teeth+="push graphic-context translate 48,48 rotate $a roundrectangle -9,-44 9,44 3,3 pop graphic-context "
done
convert -size ${S}x${S} xc:none -fill "$GREY" -draw "$teeth" -draw "circle 48,48 48,14" \
    -fill none -stroke white -strokewidth 0 -draw "circle 48,48 48,48" \
    \( -size ${S}x${S} xc:none -fill black -draw "circle 48,48 48,34" \) -compose DstOut -composite \
    "$WORK/gear.png"

# A calendar with a green plus.
convert -size ${S}x${S} xc:none \
    -fill white -stroke "$GREY" -strokewidth 4 -draw "roundrectangle 8,14 80,84 8,8" \
    -stroke none -fill "$TEAL" -draw "roundrectangle 8,14 80,34 8,8" -draw "rectangle 8,26 80,34" \
    -fill "$DARK" -draw "roundrectangle 22,6 30,22 3,3" -draw "roundrectangle 58,6 66,22 3,3" \
    -fill "$GREY" -draw "rectangle 20,44 30,52" -draw "rectangle 39,44 49,52" -draw "rectangle 58,44 68,52" \
    -draw "rectangle 20,62 30,70" -draw "rectangle 39,62 49,70" \
    -fill '#2E9D4F' -draw "circle 72,72 72,50" \
    -fill white -draw "rectangle 69,60 75,84" -draw "rectangle 60,69 84,75" \
    "$WORK/addtask.png"

# A page with lines of text and a folded corner.
convert -size ${S}x${S} xc:none \
    -fill white -stroke "$GREY" -strokewidth 4 -draw "polygon 18,6 60,6 80,26 80,90 18,90" \
    -fill "$LIGHT" -draw "polygon 60,6 60,26 80,26" \
    -stroke "$TEAL" -strokewidth 5 \
    -draw "stroke-linecap round line 30,40 68,40 line 30,53 68,53 line 30,66 68,66 line 30,79 54,79" \
    "$WORK/logfile.png"

# Round signs with a question mark and an i.
convert -size ${S}x${S} xc:none -fill "$TEAL" -draw "circle 48,48 48,4" \
    -font "$BOLD" -pointsize 64 -fill white -gravity center -annotate +0+2 '?' "$WORK/help.png"
convert -size ${S}x${S} xc:none -fill "$DARK" -draw "circle 48,48 48,4" \
    -fill white -draw "circle 48,26 48,18" -draw "roundrectangle 41,38 55,76 4,4" "$WORK/info.png"

for icon in addtask gear:options logfile help info; do
    src=${icon%%:*}
    dst=${icon##*:}
    convert "$WORK/$src.png" -resize 24x24 "$WORK/tb.png"
    save "$WORK/tb.png" "$OUT/tb_$dst.png"
done

banner 417 'Einstellungen' "$WORK/gear.png" "$OUT/banner_settings.png"
banner 473 'Log Datei' "$WORK/logfile.png" "$OUT/banner_log.png"
banner 656 'Tasks verwalten' "$WORK/addtask.png" "$OUT/banner_editor.png"

# Status lights: a glossy disc with a soft rim.
light() {
    local base=$1 rim=$2 file=$3
    convert -size 128x128 xc:none \
        -fill "$rim" -draw "circle 64,64 64,4" \
        \( -size 112x112 radial-gradient:"$base"-"$rim" \) -geometry +8+8 \
        \( -size 128x128 xc:none -fill white -draw "circle 64,64 64,8" \) -compose over \
        -compose src-in -composite -compose over \
        -fill 'rgba(255,255,255,0.55)' -draw "ellipse 64,40 30,16 0,360" \
        -resize 32x32 "$WORK/light.png"
    save "$WORK/light.png" "$file"
}
light '#7BE495' '#1E8C3A' "$OUT/light_green.png"
light '#FF8A80' '#B71C1C' "$OUT/light_red.png"

# Program icon: the clock on a rounded blue-teal square.
clock 440 "$WORK/clock.png"
convert -size 256x256 -define gradient:angle=115 gradient:"$DARK"-"$TEAL" \
    \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 48,48" \) \
    -compose dst-in -composite -compose over \
    \( "$WORK/clock.png" -resize 200x200 \) -geometry +28+28 -composite \
    -depth 8 "PNG32:$WORK/icon256.png"
for size in 16 24 32 48 64; do
    convert "$WORK/icon256.png" -resize ${size}x${size} -depth 8 "PNG32:$WORK/icon$size.png"
done
convert "$WORK/icon16.png" "$WORK/icon24.png" "$WORK/icon32.png" "$WORK/icon48.png" "$WORK/icon64.png" \
    "$WORK/icon256.png" -strip "$OUT/zamber.ico"

# The setup program's welcome and finish pages: the mark on the gradient
# (a 24-bit BMP, as NSIS wants it).
background 164 314 "$WORK/setup_bg.png"
convert "$WORK/setup_bg.png" \
    \( "$WORK/clock.png" -resize 104x104 \) -geometry +30+60 -composite \
    -font "$BOLD" -pointsize 17 -fill white -gravity north -annotate +0+186 'Ostrana™' \
    -annotate +0+208 'Zamber' \
    -fill "$ACCENT" -gravity northwest -draw "rectangle 0,308 164,314" \
    -strip -type TrueColor "BMP3:$OUT/setup_welcome.bmp"

echo "pictures written to $OUT"
