# The five full-screen pictures, 640 x 480: star fields, nebulae, planets and
# the fleet drawn from simple shapes. The game prints text over them, so
# each keeps the rows it prints on dark.
# Sourced by assets/generate, which sets $root, $out, $tmp and $CONVERT.

W=640
H=480
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# One thread: the noise and plasma generators then draw their numbers in one
# order, and every run gives the same pixels.
im() { MAGICK_THREAD_LIMIT=1 "$CONVERT" "$@"; }

# Written files carry no time stamps or profiles.
STRIP=(-strip +set date:create +set date:modify)
save_png() { im "$1" "${STRIP[@]}" -depth 8 -define png:exclude-chunks=date,time,tIME,zTXt,tEXt,iTXt "PNG24:$2"; }
save_jpg() { im "$1" "${STRIP[@]}" -interlace none -sampling-factor 2x2 -quality 88 "$2"; }

# clut OUT COLOUR...: a colour ramp through the given colours.
clut() {
  local f=$1
  shift
  local -a parts=()
  local prev=$1
  shift
  local c
  for c in "$@"; do
    parts+=(-size 1x64 "gradient:$prev-$c")
    prev=$c
  done
  im "${parts[@]}" -append -resize '1x256!' "$f"
}

# stars OUT SEED: faint stars, a few bright ones with a glow, all slightly
# tinted.
stars() {
  local f=$1 seed=$2
  im -size ${W}x$H xc:black -seed "$seed" +noise Random -channel R -separate +channel -evaluate pow 170 "$tmp/faint.png"
  im -size ${W}x$H xc:black -seed $((seed + 1)) +noise Random -channel R -separate +channel -evaluate pow 9000 \
    -morphology Dilate Disk:1 -blur 0x1.1 -evaluate multiply 2.5 "$tmp/bright.png"
  im -size ${W}x$H -seed $((seed + 2)) plasma:fractal -blur 0x30 -auto-level +level 55%,100% "$tmp/tint.png"
  im "$tmp/faint.png" "$tmp/bright.png" -compose plus -composite -colorspace sRGB -type TrueColor \
    "$tmp/tint.png" -compose multiply -composite "$f"
}

# nebula OUT SEED COLOUR...: wisps of gas coloured along the ramp (first
# colour for empty space).
nebula() {
  local f=$1 seed=$2
  shift 2
  clut "$tmp/ramp.png" "$@"
  im -size ${W}x$H -seed "$seed" plasma:fractal -blur 0x26 -colorspace gray -auto-level "$tmp/coarse.png"
  im -size ${W}x$H -seed $((seed + 1)) plasma:fractal -blur 0x3 -colorspace gray -auto-level +level 45%,100% "$tmp/fine.png"
  im "$tmp/coarse.png" "$tmp/fine.png" -compose multiply -composite -auto-level -evaluate pow 1.7 \
    "$tmp/ramp.png" -clut "$f"
}

# planet OUT DIAMETER SEED LIGHT_X LIGHT_Y GLOW COLOUR...: a lit globe with
# an atmosphere, on a transparent square DIAMETER + 40 wide. LIGHT_X/Y are
# where the light strikes, as fractions of the diameter; the colours are
# the surface's ramp from deep to high.
planet() {
  local f=$1 d=$2 seed=$3 lx=$4 ly=$5 glow=$6
  shift 6
  local pad=20 r=$((d / 2))
  local size=$((d + 2 * pad))
  clut "$tmp/surface_ramp.png" "$@"
  im -size ${d}x$d -seed "$seed" plasma:fractal -blur 0x3 -colorspace gray -auto-level -sigmoidal-contrast 5x50% "$tmp/surface_ramp.png" -clut \
    "$tmp/surface.png"
  local ox oy
  ox=$(awk -v d="$d" -v l="$lx" 'BEGIN { printf "%d", d - l * d }')
  oy=$(awk -v d="$d" -v l="$ly" 'BEGIN { printf "%d", d - l * d }')
  im -size $((2 * d))x$((2 * d)) radial-gradient:white-black -crop "${d}x$d+$ox+$oy" +repage -evaluate pow 0.7 "$tmp/light.png"
  im "$tmp/surface.png" "$tmp/light.png" -compose multiply -composite \
    \( -size ${d}x$d xc:black -fill white -draw "circle $r,$r $r,0" \) -alpha off -compose copy_opacity -composite \
    "$tmp/globe.png"
  # The atmosphere: a soft ring of the glow colour, lit like the globe.
  im -size ${size}x$size xc:none -fill "$glow" -draw "circle $((r + pad)),$((r + pad)) $((r + pad)),$((pad - 6))" -blur 0x7 \
    "$tmp/ring.png"
  im "$tmp/ring.png" -alpha off \( "$tmp/light.png" -resize "${size}x$size!" \) -compose multiply -composite \
    \( "$tmp/ring.png" -alpha extract \) -compose copy_opacity -composite "$tmp/air.png"
  im "$tmp/air.png" "$tmp/globe.png" -geometry +$pad+$pad -compose over -composite "$f"
}

# fleet OUT HULL EDGE GLOW "X Y LENGTH ANGLE [KIND]; ...": ship silhouettes
# with lit edges and engine glows on a transparent layer.
fleet() {
  local f=$1 hull=$2 edge=$3 glow=$4 ships=$5
  local -a hulls engines
  mapfile -t hulls < <(printf '%s\n' "$ships" | tr ';' '\n' | awk -v part=hull -f "$root/assets/fleet.awk")
  mapfile -t engines < <(printf '%s\n' "$ships" | tr ';' '\n' | awk -v part=engines -f "$root/assets/fleet.awk")
  local -a draw_hulls=() draw_engines=()
  local p
  for p in "${hulls[@]}"; do draw_hulls+=(-draw "$p"); done
  for p in "${engines[@]}"; do draw_engines+=(-draw "$p"); done
  im -size ${W}x$H xc:none -fill "$glow" -stroke none "${draw_engines[@]}" -blur 0x3 "$tmp/engines_soft.png"
  im -size ${W}x$H xc:none -fill white -stroke none "${draw_engines[@]}" -blur 0x0.8 "$tmp/engines_hot.png"
  im -size ${W}x$H xc:none -fill "$hull" -stroke "$edge" -strokewidth 1 "${draw_hulls[@]}" "$tmp/hulls.png"
  im "$tmp/engines_soft.png" "$tmp/engines_soft.png" -compose plus -composite \
    "$tmp/hulls.png" -compose over -composite "$tmp/engines_hot.png" -compose plus -composite "$f"
}

# darken IN OUT TOP BOTTOM: fades the picture to black from row TOP down to
# row BOTTOM and below (rows in pixels), so printed text stays readable.
# The text cells themselves print on black, so a dim glimmer may remain.
DIM='#383838'
darken_below() {
  im "$1" \( -size ${W}x"$3" xc:white -size ${W}x$(($4 - $3)) gradient:white-$DIM -size ${W}x$((H - $4)) xc:$DIM -append \) \
    -compose multiply -composite "$2"
}
darken_above() {
  im "$1" \( -size ${W}x"$3" xc:$DIM -size ${W}x$(($4 - $3)) gradient:$DIM-white -size ${W}x$((H - $4)) xc:white -append \) \
    -compose multiply -composite "$2"
}

# glow_disc OUT X Y RADIUS COLOUR BLUR: a soft light, e.g. a distant sun.
glow_disc() {
  im -size ${W}x$H xc:black -fill "$5" -draw "circle $2,$3 $(($2 + $4)),$3" -blur "0x$6" "$1"
}

# The title: the fleet leaves a burning Earth for a far star. Dark below row
# 21 for the menu (rows 22 to 28) and the credit lines (rows 27 and 28).
picture_title() {
  nebula "$tmp/t_neb.png" 101 black '#0b0620' '#2a1050' '#6a2c80' '#d0708a'
  stars "$tmp/t_stars.png" 201
  planet "$tmp/t_earth.png" 300 301 0.5 0.18 '#5fa0ff' '#06183a' '#0f3a78' '#1f6aa0' '#2f7a3a' '#6a7a3a' '#c8c0a0'
  # Fires of the attack on the night side.
  im -size 340x340 xc:none -seed 302 +noise Random -channel R -separate +channel -evaluate pow 400 -morphology Dilate Disk:1.5 \
    -blur 0x2 -auto-level +level-colors black,'#ff6a10' \
    \( -size 340x340 xc:black -fill white -draw "ellipse 190,230 120,100 0,360" -blur 0x14 \) -compose multiply -composite \
    "$tmp/t_fires.png"
  glow_disc "$tmp/t_sun.png" 560 176 6 white 3
  glow_disc "$tmp/t_halo.png" 560 176 40 '#7090ff' 30
  fleet "$tmp/t_fleet.png" '#161a26' '#8090b8' '#80b0ff' \
    "190 262 92 20 carrier; 318 236 62 20; 300 300 50 20; 400 206 44 20; 408 268 40 20 carrier; 478 236 30 20; 488 196 24 20; 526 262 20 20; 550 222 16 20"
  im "$tmp/t_neb.png" "$tmp/t_stars.png" -compose screen -composite \
    "$tmp/t_halo.png" -compose screen -composite "$tmp/t_sun.png" -compose screen -composite \
    "$tmp/t_earth.png" -geometry -170+80 -compose over -composite \
    "$tmp/t_fires.png" -geometry -170+80 -compose screen -composite \
    "$tmp/t_fleet.png" -compose over -composite "$tmp/t_scene.png"
  darken_below "$tmp/t_scene.png" "$tmp/t_dark.png" 250 336
  # The name of the game, with a cold glow.
  im -size ${W}x$H xc:none -font "$FONT" -pointsize 60 -gravity north -fill '#4070ff' -annotate +0+34 'THE LAST FLEET' \
    -blur 0x6 "$tmp/t_text_glow.png"
  im -size ${W}x$H xc:none -font "$FONT" -pointsize 60 -gravity north -fill '#e8eeff' -stroke '#203070' -strokewidth 2 \
    -annotate +0+34 'THE LAST FLEET' "$tmp/t_text.png"
  im "$tmp/t_dark.png" "$tmp/t_text_glow.png" -compose screen -composite "$tmp/t_text.png" -compose over -composite \
    -alpha off "$tmp/title.png"
  save_jpg "$tmp/title.png" "$out/title.jpg"
}

# enemy OUT "X Y SCALE; ...": Zeth-Ul vessels, clawed shapes with one red
# eye each, on a transparent layer.
enemy() {
  local f=$1 list=$2
  local -a hulls=() eyes=()
  local x y k spec
  while IFS=' ' read -r x y k; do
    [[ -n $x ]] || continue
    spec=$(awk -v x="$x" -v y="$y" -v k="$k" 'BEGIN {
      n = split("-60 0 -30 -14 -52 -36 -10 -20 40 -30 122 -66 86 -18 150 -4 150 4 86 18 122 66 40 30 -10 20 -52 36 -30 14", p, " ")
      printf "polygon"
      for (i = 1; i < n; i += 2) printf " %.1f,%.1f", x + p[i] * k, y + p[i + 1] * k
    }')
    hulls+=(-draw "$spec")
    eyes+=(-draw "circle $(awk -v x="$x" -v y="$y" -v k="$k" 'BEGIN { printf "%.1f,%.1f %.1f,%.1f", x + 40 * k, y, x + 50 * k, y }')")
  done < <(printf '%s\n' "$list" | tr ';' '\n')
  im -size ${W}x$H xc:none -fill '#0c0608' -stroke '#503038' -strokewidth 1 "${hulls[@]}" "$tmp/enemy_hulls.png"
  im -size ${W}x$H xc:none -fill '#ff2010' -stroke none "${eyes[@]}" -blur 0x5 "$tmp/enemy_glow.png"
  im -size ${W}x$H xc:none -fill '#ff5030' -stroke none "${eyes[@]}" "$tmp/enemy_eyes.png"
  im "$tmp/enemy_hulls.png" "$tmp/enemy_glow.png" -compose over -composite "$tmp/enemy_eyes.png" -compose over -composite "$f"
}

# The intro: the Zeth-Ul over a burning Earth. The story scrolls over the
# whole screen, so the whole picture stays dark.
picture_intro() {
  nebula "$tmp/i_neb.png" 401 black '#100406' '#3a0c10' '#7a2a18' '#c87040'
  stars "$tmp/i_stars.png" 402
  planet "$tmp/i_earth.png" 220 403 0.3 0.25 '#5fa0ff' '#06183a' '#0f3a78' '#1f6aa0' '#2f7a3a' '#6a7a3a' '#c8c0a0'
  im -size 260x260 xc:none -seed 404 +noise Random -channel R -separate +channel -evaluate pow 300 -morphology Dilate Disk:1.5 \
    -blur 0x2 -auto-level +level-colors black,'#ff7020' \
    \( -size 260x260 xc:black -fill white -draw "circle 130,130 130,26" -blur 0x4 \) -compose multiply -composite \
    "$tmp/i_fires.png"
  enemy "$tmp/i_enemy.png" "100 190 1.2; 270 90 0.6; 250 340 0.5"
  # Beams from the vessels to the planet.
  im -size ${W}x$H xc:none -stroke '#60a0ff' -strokewidth 2 \
    -draw "line 160,190 470,330" -draw "line 300,90 480,300" -draw "line 280,340 450,360" -blur 0x2 "$tmp/i_beams.png"
  im "$tmp/i_neb.png" "$tmp/i_stars.png" -compose screen -composite \
    "$tmp/i_earth.png" -geometry +380+230 -compose over -composite \
    "$tmp/i_fires.png" -geometry +380+230 -compose screen -composite \
    "$tmp/i_beams.png" -compose screen -composite "$tmp/i_enemy.png" -compose over -composite \
    -modulate 45,90 -alpha off "$tmp/intro.png"
  save_jpg "$tmp/intro.png" "$out/intro.jpg"
}

# Game over: a shattered world, wreckage and the enemy's eyes. Row 1 keeps
# dark for "You died...".
picture_gameover() {
  nebula "$tmp/g_neb.png" 501 black '#0c0204' '#300408' '#701010' '#d04020'
  stars "$tmp/g_stars.png" 502
  planet "$tmp/g_world.png" 300 503 0.35 0.3 '#ff6030' '#1a0a06' '#3a1a10' '#5a3020' '#7a5a40' '#a09070'
  # Seams of fire spreading from the impact, and its flash.
  local seams=(-draw "polyline 110,120 60,100 30,130" -draw "polyline 110,120 150,60 140,30"
    -draw "polyline 110,120 190,140 240,120 300,160" -draw "polyline 110,120 130,190 190,230 220,300"
    -draw "polyline 110,120 70,190 90,260 60,300" -draw "polyline 190,140 220,200 290,230")
  im -size 340x340 xc:none -stroke '#ff7010' -strokewidth 6 -fill none "${seams[@]}" -blur 0x5 \
    \( -size 340x340 xc:none -stroke '#ffd060' -strokewidth 1.5 -fill none "${seams[@]}" \) -compose over -composite \
    \( -size 340x340 xc:none -fill '#ffe0a0' -draw "circle 110,120 110,104" -blur 0x9 \) -compose screen -composite \
    "$tmp/g_magma.png"
  # Wreckage drifting away.
  im -size ${W}x$H xc:none -seed 504 +noise Random -channel R -separate +channel -evaluate pow 2500 \
    -morphology Dilate Rectangle:3x2 -auto-level +level-colors black,'#806058' \
    \( +clone -alpha off -colorspace gray \) -alpha off -compose copy_opacity -composite "$tmp/g_debris.png"
  enemy "$tmp/g_enemy.png" "420 120 0.9; 480 300 0.7; 360 400 0.45; 560 200 0.4"
  im "$tmp/g_neb.png" "$tmp/g_stars.png" -compose screen -composite \
    "$tmp/g_world.png" -geometry +20+110 -compose over -composite \
    "$tmp/g_magma.png" -geometry +20+110 -compose screen -composite \
    "$tmp/g_debris.png" -compose over -composite "$tmp/g_enemy.png" -compose over -composite \
    -alpha off "$tmp/g_scene.png"
  darken_above "$tmp/g_scene.png" "$tmp/gameover.png" 0 48
  save_png "$tmp/gameover.png" "$out/gameover.png"
}

# The journey's end: a green and blue world under an orange sun, the fleet
# coming home. Row 1 keeps dark for the winner's line.
picture_groombridge() {
  nebula "$tmp/w_neb.png" 601 black '#020a10' '#0a2a38' '#1a5a5a' '#c0a060'
  stars "$tmp/w_stars.png" 602
  glow_disc "$tmp/w_halo.png" 110 120 90 '#ff9a30' 50
  glow_disc "$tmp/w_sun.png" 110 120 26 '#ffe0a0' 6
  planet "$tmp/w_world.png" 460 603 0.2 0.15 '#90d0ff' '#041a40' '#0a4a8a' '#1a7ab0' '#2a8a3a' '#4aa040' '#d8d0a0' '#ffffff'
  fleet "$tmp/w_fleet.png" '#1a1e28' '#a0a8c0' '#ffc080' \
    "120 300 60 -20 carrier; 190 268 44 -20; 176 336 40 -20; 250 300 34 -20; 236 250 28 -20; 282 340 24 -20 carrier; 310 284 18 -20"
  im "$tmp/w_neb.png" "$tmp/w_stars.png" -compose screen -composite \
    "$tmp/w_halo.png" -compose screen -composite "$tmp/w_sun.png" -compose screen -composite \
    "$tmp/w_world.png" -geometry +260+170 -compose over -composite \
    "$tmp/w_fleet.png" -compose over -composite -alpha off "$tmp/w_scene.png"
  darken_above "$tmp/w_scene.png" "$tmp/groombridge.png" 0 48
  save_png "$tmp/groombridge.png" "$out/groombridge.png"
}

# Who made the game and the free software it stands on, each with its
# licence as its Debian package's copyright file gives it. One line each:
# the group (said once, on its first line), the name, the licence.
CREDITS=(
  "Built with|freeglut|MIT/X11"
  "|GLEW|BSD-3-Clause, parts MIT"
  "|OpenAL Soft|LGPL-2+"
  "|libogg, libvorbis|BSD-3-Clause"
  "|libjpeg-turbo|IJG, BSD-3-Clause, zlib"
  "|stb_image|public domain or MIT"
  "|libpng, LodePNG|libpng, zlib"
  "|speexdsp|BSD-3-Clause"
  "|nlohmann/json|MIT"
  "|console-data font|GPL-2"
  "Tested with|GoogleTest|BSD-3-Clause"
  "|Google Benchmark|Apache-2.0"
  "Assets made with|sox|GPL-2+ or LGPL-2.1+"
  "|ImageMagick|ImageMagick licence"
  "|DejaVu fonts|Bitstream Vera licence"
)
PLAIN_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# The credits: the names over a spiral galaxy far away, dimmed so plain
# letters read at 640 x 480. Everything is written above y 410; rows 27 to
# 30 stay dark for "Go to title? y/n" and the prompts that may follow.
picture_credits() {
  stars "$tmp/c_stars.png" 701
  clut "$tmp/c_ramp.png" black '#0a0a30' '#4a3a90' '#c0a0e0' '#fff4e0'
  # A disc of clumpy light wound into arms, seen at a slant.
  im -size 540x540 radial-gradient:white-black -evaluate pow 1.6 \
    \( -size 540x540 -seed 702 plasma:fractal -blur 0x6 -colorspace gray -auto-level -sigmoidal-contrast 8x55% \) \
    -compose multiply -composite \( -size 540x540 radial-gradient:white-black -evaluate pow 7 \) -compose plus -composite \
    -swirl 720 -resize '560x230!' -background black -rotate -20 -gravity center -extent ${W}x$H -auto-level \
    -evaluate pow 0.75 "$tmp/c_ramp.png" -clut "$tmp/c_galaxy.png"
  nebula "$tmp/c_neb.png" 703 black black '#06081a' '#141a40' '#303870'
  im "$tmp/c_neb.png" "$tmp/c_galaxy.png" -compose screen -composite "$tmp/c_stars.png" -compose screen -composite \
    -alpha off "$tmp/c_scene.png"
  darken_below "$tmp/c_scene.png" "$tmp/c_lower.png" 360 424
  im "$tmp/c_lower.png" -evaluate multiply 0.4 "$tmp/c_dim.png"

  # The lettering, positioned by baselines.
  local -a text=(-font "$FONT" -pointsize 38 -fill white -gravity north
    -annotate +0+14 'The Last Fleet'
    -font "$PLAIN_FONT" -pointsize 17 -fill '#d8dcf0' -annotate +0+68 'Made by the Last Fleet project contributors'
    -gravity northwest -pointsize 15)
  local y=118 line group name licence
  for line in "${CREDITS[@]}"; do
    IFS='|' read -r group name licence <<<"$line"
    if [[ -n $group && $y -gt 118 ]]; then y=$((y + 8)); fi
    text+=(-fill '#90b0ff' -annotate +54+$y "$group" -fill white -annotate +214+$y "$name"
      -fill '#c0c4d4' -annotate +404+$y "$licence")
    y=$((y + 18))
  done
  # A soft black shadow under the letters keeps them clear of the galaxy.
  im -size ${W}x$H xc:none "${text[@]}" "$tmp/c_letters.png"
  im "$tmp/c_letters.png" -fill black -colorize 100 -channel A -morphology Dilate Disk:1.5 -blur 0x2 +channel \
    "$tmp/c_shadow.png"
  im "$tmp/c_dim.png" "$tmp/c_shadow.png" -compose over -composite "$tmp/c_letters.png" -compose over -composite \
    -alpha off "$tmp/credits.png"
  save_jpg "$tmp/credits.png" "$out/credits.jpg"
}

make_pictures() {
  picture_title
  picture_intro
  picture_gameover
  picture_groombridge
  picture_credits
}
