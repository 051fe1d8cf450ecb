# The forty sounds: seven music loops, voices, effects and stingers.
# Sourced by assets/generate, which sets $root, $out and $tmp.

SR=44100     # working rate (sox's pluck oscillator needs it)
OUT_SR=22050 # rate of the files in data/
F32=(-b 32 -e floating-point)

# render OUT EFFECTS...: one mono take made from silence.
render() {
  local f=$1
  shift
  sox -R -r $SR -c 1 -n "${F32[@]}" "$f" "$@"
}

# layered OUT SECONDS "OSC FREQ OSC FREQ ..." EFFECTS...: several oscillators
# held for the same time, each on its own channel, averaged to mono (sox's
# own "mix" would favour the last oscillator).
layered() {
  local f=$1 len=$2 oscs=$3
  shift 3
  local -a spec
  read -r -a spec <<<"$oscs"
  local channels=$((${#spec[@]} / 2))
  sox -R -r $SR -c "$channels" -n -c 1 "${F32[@]}" "$f" synth "$len" "${spec[@]}" remix - vol 0.7 "$@"
}

# notes OUT STEP_SAMPLES OSCILLATORS POST "TOKENS" [KITS]: a line of notes
# (see sequence.awk for the token and instrument format).
notes() {
  local f=$1 step=$2 osc=$3 post=$4 tokens=$5 kits=${6:-}
  local -a args
  mapfile -t args < <(printf '%s\n' "$tokens" |
    awk -v rate=$SR -v step="$step" -v osc="$osc" -v post="$post" -v kits="$kits" -f "$root/assets/sequence.awk")
  ((${#args[@]})) || { echo "generate: no notes for $f" >&2; exit 1; }
  sox -R -r $SR -c 8 -n -c 1 "${F32[@]}" "$f" "${args[@]}"
}

# mixdown OUT FILE GAIN [FILE GAIN ...]: the gains are relative; they are
# scaled to add up to one so that the sum cannot clip.
mixdown() {
  local f=$1
  shift
  local -a args=()
  local total
  total=$(printf '%s\n' "$@" | awk 'NR % 2 == 0 { t += $1 } END { print t }')
  while (($#)); do
    args+=(-v "$(awk -v g="$2" -v t="$total" 'BEGIN { printf "%.5f", g / t }')" "$1")
    shift 2
  done
  if ((${#args[@]} == 3)); then
    sox -R "${args[@]}" "${F32[@]}" "$f"
  else
    sox -R -m "${args[@]}" "${F32[@]}" "$f"
  fi
}

# join OUT FILE...: one after the other.
join() {
  local f=$1
  shift
  sox -R "$@" "${F32[@]}" "$f"
}

# rep N TEXT: TEXT N times.
rep() {
  local i s=""
  for ((i = 0; i < $1; i++)); do s+=" $2"; done
  printf '%s' "$s"
}

# cyc HZ SECONDS: the nearest frequency with a whole number of cycles in the
# loop, so a held tone meets itself at the seam.
cyc() { awk -v f="$1" -v s="$2" 'BEGIN { printf "%.5f", int(f * s + 0.5) / s }'; }

# hz NOTE: frequency of a note name.
hz() { printf '%s\n' "$1" | awk -v rate=$SR -v step=1 -v osc="sine@0" -v post="" -f "$root/assets/sequence.awk" | awk 'NR == 3'; }

# wrapfx IN OUT EFFECTS...: effects with memory (echo, reverb, flanger)
# applied to a loop as if it had always been playing: three copies go
# through them and the middle one is kept. LFO rates are chosen with whole
# cycles per loop.
wrapfx() {
  local in=$1 f=$2
  shift 2
  local n
  n=$(soxi -s "$in")
  sox -R "$in" "$in" "$in" "${F32[@]}" "$f" "$@" trim "${n}s" "${n}s"
}

# finish_loop DRY NAME EFFECTS...: a music loop for data/ (wrapped as above,
# then resampled, levelled and encoded).
finish_loop() {
  local dry=$1 name=$2
  shift 2
  local n
  n=$(soxi -s "$dry")
  if ((n % 2)); then
    echo "generate: $name has an odd number of samples" >&2
    exit 1
  fi
  local m=$((n / 2))
  sox -R "$dry" "$dry" "$dry" "${F32[@]}" "$tmp/wrapped.wav" gain -6 "$@" rate -v $OUT_SR trim "${m}s" "${m}s"
  sox -R "$tmp/wrapped.wav" -C 3 "$out/$name.ogg" norm -3
}

# finish_sound DRY NAME EFFECTS...: a voice or effect for data/.
finish_sound() {
  local dry=$1 name=$2
  shift 2
  sox -R "$dry" -r $OUT_SR -C 2 "$out/$name.ogg" gain -n -6 "$@" rate -v $OUT_SR norm -1
}

# Instruments: oscillators and the effects after them.
BRASS_OSC="sawtooth@0 sawtooth@8"
BRASS_POST="lowpass 1700 lowpass 2600 fade q 0.035 {N} 0.07"
STRINGS_OSC="sawtooth@-7 sawtooth@7"
STRINGS_POST="lowpass 1300 fade h {H} {N} {H}"
PAD_OSC="triangle@-5 triangle@5"
PAD_POST="lowpass 1800 fade h {H} {N} {H}"
PLUCK_OSC="pluck@0"
PLUCK_POST="fade q 0.002 {N} 0.03"
BELL_OSC="sine@0 sine@1200 sine@1758 sine@2920"
BELL_POST="fade l 0.003 {N} {S}"
BASS_OSC="square@0 sine@-1200"
BASS_POST="lowpass 420 fade q 0.006 {N} 0.04"
LEAD_OSC="square@0 square@6"
LEAD_POST="lowpass 2400 fade q 0.01 {N} 0.04"
FLUTE_OSC="sine@0 triangle@2"
FLUTE_POST="lowpass 3000 fade h 0.06 {N} 0.12"
ARP_OSC="sawtooth@0 square@-1200"
ARP_POST="lowpass 2200 fade l 0.002 {N} {S}"
KIT="k=sine 150:42|fade l 0 {N} {S};s=whitenoise|highpass 700 lowpass 7000 fade l 0 {N} {H};h=whitenoise|highpass 7000 fade l 0 {N} {H};t=sine 105:70|lowpass 400 fade l 0.002 {N} {S};w=pinknoise|highpass 300 lowpass 5000 fade h {H} {N} {H}"

# ---------------------------------------------------------------- music

# Battle: driving E minor at 150 beats a minute, 16 bars of eighths.
music_battle() {
  local step=8820 bass="" stabs="" lead="" kick="" hats="" r
  local -a roots=(E C D B E C A B)
  local -a chords=("E4+G4+B4" "C4+E4+G4" "D4+F#4+A4" "B3+D#4+F#4" "E4+G4+B4" "C4+E4+G4" "A3+C4+E4" "B3+D#4+F#4")
  local i
  for i in "${!roots[@]}"; do
    r=${roots[$i]}
    bass+=$(rep 2 "${r}2 ${r}2 ${r}3 ${r}2 ${r}2 ${r}3 ${r}2 ${r}3")
    stabs+=$(rep 2 "${chords[$i]}/1 r/2 ${chords[$i]}/1*0.8 r/2 ${chords[$i]}/1*0.9 r/1")
  done
  lead+=" B4/2 A4/1 B4/1 E5/2 D5/2 B4/3 G4/1 E4/4"
  lead+=" C5/2 B4/1 C5/1 E5/2 G5/2 E5/4 C5/4"
  lead+=" D5/2 C#5/1 D5/1 F#5/2 A5/2 F#5/3 E5/1 D5/4"
  lead+=" D#5/2 C#5/1 D#5/1 F#5/2 B5/2 A5/4 F#5/4"
  lead+=" E5/2 D5/1 B4/1 G4/2 B4/2 E5/3 F#5/1 G5/2 F#5/2"
  lead+=" G5/2 E5/1 C5/1 E5/2 G5/2 C6/3 B5/1 G5/4"
  lead+=" A5/2 E5/1 C5/1 E5/2 A5/2 C6/3 B5/1 A5/2 G5/2"
  lead+=" F#5/2 D#5/1 B4/1 D#5/2 F#5/2 B5/4 r/4"
  kick=$(rep 15 "k r s r k k s r")" k r s r k s s*0.7 s*0.9"
  hats=$(rep 64 "h h*0.45")
  notes "$tmp/b_bass.wav" $step "$BASS_OSC" "$BASS_POST" "$bass"
  notes "$tmp/b_stabs.wav" $step "$BRASS_OSC" "$BRASS_POST" "$stabs"
  notes "$tmp/b_lead.wav" $step "$LEAD_OSC" "$LEAD_POST" "$lead"
  notes "$tmp/b_kick.wav" $step "" "" "$kick" "$KIT"
  notes "$tmp/b_hats.wav" $step "" "" "$hats" "$KIT"
  wrapfx "$tmp/b_lead.wav" "$tmp/b_lead_echo.wav" echo 0.8 0.7 300 0.25
  mixdown "$tmp/battle.wav" "$tmp/b_bass.wav" 0.9 "$tmp/b_stabs.wav" 0.45 "$tmp/b_lead_echo.wav" 0.4 \
    "$tmp/b_kick.wav" 0.8 "$tmp/b_hats.wav" 0.18
  finish_loop "$tmp/battle.wav" m_battle overdrive 3 40 reverb 25 50 60
}

# Danger: a held tritone, a slow heartbeat and high dissonant strings;
# 12 bars at 120 beats a minute, 24 seconds.
music_danger() {
  local step=11025 len=24 strings="" stabs=""
  layered "$tmp/d_drone_raw.wav" $len "sawtooth $(cyc 65.406 $len) sawtooth $(cyc 92.499 $len) sine $(cyc 32.703 $len) sine $(cyc 46.249 $len)"
  wrapfx "$tmp/d_drone_raw.wav" "$tmp/d_drone.wav" lowpass 260 tremolo 0.25 45
  strings=$(rep 3 "C6+Db6/8 r/8 B5+C6/8 r/8")
  stabs="$(rep 24 r) C3+F#3/8 $(rep 16 r) C3+F#3/4 B2+F3/4 $(rep 40 r)"
  notes "$tmp/d_beat.wav" $step "" "" "$(rep 24 'k k*0.55 r r')" "$KIT"
  notes "$tmp/d_strings.wav" $step "$STRINGS_OSC" "$STRINGS_POST tremolo 7 60" "$strings"
  notes "$tmp/d_stabs.wav" $step "$BRASS_OSC" "lowpass 700 fade q 0.08 {N} 0.3" "$stabs"
  notes "$tmp/d_ping.wav" $step "$BELL_OSC" "$BELL_POST" "r/12 F#6/4*0.6 r/30 C7/4*0.4 r/22 G6/4*0.5 r/20"
  wrapfx "$tmp/d_ping.wav" "$tmp/d_ping_echo.wav" echo 0.8 0.8 375 0.45 750 0.25
  mixdown "$tmp/danger.wav" "$tmp/d_drone.wav" 0.9 "$tmp/d_beat.wav" 0.9 "$tmp/d_strings.wav" 0.22 \
    "$tmp/d_stabs.wav" 0.5 "$tmp/d_ping_echo.wav" 0.25
  finish_loop "$tmp/danger.wav" m_danger reverb 60 40 80
}

# Hyperspace: sixteenth-note arpeggios through a phaser over a sub bass,
# with noise rushing past every four bars; 12 bars, 19.2 seconds.
music_hyper() {
  local step=4410 arp="" sub="" pad="" c
  local -A tones=([Am]="A4 C5 E5 A5 E5 C5 A4 C5" [F]="F4 A4 C5 F5 C5 A4 F4 A4" [C]="C5 E5 G5 C6 G5 E5 C5 E5"
    [G]="G4 B4 D5 G5 D5 B4 G4 B4" [Dm]="D5 F5 A5 D6 A5 F5 D5 F5" [Em]="E5 G5 B5 E6 B5 G5 E5 G5"
    [E]="E5 G#5 B5 E6 B5 G#5 E5 G#5")
  local -A low=([Am]=A [F]=F [C]=C [G]=G [Dm]=D [Em]=E [E]=E)
  local -A chord=([Am]="A3+C4+E4" [F]="F3+A3+C4" [C]="C4+E4+G4" [G]="G3+B3+D4" [Dm]="D4+F4+A4" [Em]="E4+G4+B4"
    [E]="E4+G#4+B4")
  for c in Am F C G Am F C G Dm F Em E; do
    arp+=" ${tones[$c]} ${tones[$c]}"
    sub+=" ${low[$c]}2/16"
    pad+=" ${chord[$c]}/16"
  done
  notes "$tmp/h_arp.wav" $step "$ARP_OSC" "$ARP_POST" "$arp"
  notes "$tmp/h_sub.wav" $step "sine@0 triangle@0" "lowpass 200 fade q 0.05 {N} 0.05" "$sub"
  notes "$tmp/h_pad.wav" $step "$STRINGS_OSC" "$STRINGS_POST" "$pad"
  notes "$tmp/h_rush.wav" $step "" "" "$(rep 3 'w/64')" "$KIT"
  wrapfx "$tmp/h_arp.wav" "$tmp/h_arp_fx.wav" phaser 0.8 0.74 3 0.5 0.3125 -t echo 0.8 0.6 300 0.3
  wrapfx "$tmp/h_rush.wav" "$tmp/h_rush_fx.wav" flanger 0 6 0 80 0.3125
  mixdown "$tmp/hyper.wav" "$tmp/h_arp_fx.wav" 0.5 "$tmp/h_sub.wav" 0.8 "$tmp/h_pad.wav" 0.25 "$tmp/h_rush_fx.wav" 0.3
  finish_loop "$tmp/hyper.wav" m_hyper reverb 40 50 70
}

# Orbit: calm major-seventh pads with a plucked arpeggio; 8 bars of eighths
# at about 86 beats a minute, 22.4 seconds.
music_orbit() {
  local step=15435
  local pad="C4+E4+G4+B4/16 A3+C4+E4+G4/16 F3+A3+C4+E4/16 G3+B3+D4+E4/16"
  local arp="$(rep 2 'C5 G5 E5 B5 G5 E5 C5 G4') $(rep 2 'A4 E5 C5 G5 E5 C5 A4 E4')"
  arp+=" $(rep 2 'F4 C5 A4 E5 C5 A4 F4 C4') $(rep 2 'G4 D5 B4 E5 D5 B4 G4 D4')"
  notes "$tmp/o_pad.wav" $step "$PAD_OSC" "$PAD_POST" "$pad"
  notes "$tmp/o_arp.wav" $step "$PLUCK_OSC" "$PLUCK_POST" "$arp"
  notes "$tmp/o_bass.wav" $step "sine@0 triangle@-1200" "lowpass 300 fade h 0.2 {N} 0.6" "C2/16 A1/16 F1/16 G1/16"
  wrapfx "$tmp/o_arp.wav" "$tmp/o_arp_fx.wav" echo 0.8 0.8 525 0.4 1050 0.2
  mixdown "$tmp/orbit.wav" "$tmp/o_pad.wav" 0.45 "$tmp/o_arp_fx.wav" 0.35 "$tmp/o_bass.wav" 0.6
  finish_loop "$tmp/orbit.wav" m_orbit reverb 70 50 90
}

# Space: ambient drones, distant bells and a faint wash; 28 seconds.
music_space() {
  local step=22050 len=28
  layered "$tmp/s_drone_raw.wav" $len "sine $(cyc 55 $len) sine $(cyc 82.407 $len) triangle $(cyc 110 $len) sine $(cyc 164.814 $len)"
  wrapfx "$tmp/s_drone_raw.wav" "$tmp/s_drone.wav" lowpass 500 tremolo 0.1428571 35
  # White noise has no memory, so its copies meet without a step; the
  # filters that darken it run across the seam.
  layered "$tmp/s_wash_raw.wav" $len "whitenoise 0"
  wrapfx "$tmp/s_wash_raw.wav" "$tmp/s_wash.wav" lowpass 400 lowpass 400 highpass 120 tremolo 0.0714286 70
  notes "$tmp/s_bells.wav" $step "$BELL_OSC" "$BELL_POST" "r/6 E5/8*0.8 r/6 B5/8*0.6 r/4 A5/8*0.7 r/6 C#6/10*0.5"
  wrapfx "$tmp/s_bells.wav" "$tmp/s_bells_fx.wav" echo 0.8 0.8 700 0.35 1400 0.2
  mixdown "$tmp/space.wav" "$tmp/s_drone.wav" 0.6 "$tmp/s_wash.wav" 0.12 "$tmp/s_bells_fx.wav" 0.35
  finish_loop "$tmp/space.wav" m_space reverb 90 60 100
}

# Title: a heroic D major march, brass over strings, timpani and snare;
# 12 bars at 120 beats a minute, 24 seconds.
music_title() {
  local step=11025 melody pad="" bass="" drums="" c
  melody="A4/1 A4/1 D5/3 E5/1 F#5/2  E5/3 C#5/1 A4/4  B4/1 B4/1 D5/3 E5/1 G5/2  F#5/3 E5/1 E5/4"
  melody+=" A5/3 F#5/1 D5/2 F#5/2  F#5/3 D5/1 B4/4  G5/2 F#5/1 E5/1 D5/2 B4/2  C#5/2 D5/1 E5/1 E5/4"
  melody+=" F#5/3 F#5/1 B5/2 A5/2  G5/3 F#5/1 E5/2 D5/2  E5/2 A4/1 B4/1 C#5/2 E5/2  D5/6 r/2"
  local -A chord=([D]="D4+F#4+A4" [A]="C#4+E4+A4" [G]="B3+D4+G4" [Bm]="B3+D4+F#4")
  local -A low=([D]=D [A]=A [G]=G [Bm]=B)
  for c in D A G A D Bm G A Bm G A D; do
    pad+=" ${chord[$c]}/8"
    bass+=" ${low[$c]}2/2 ${low[$c]}3/2 ${low[$c]}2/2 ${low[$c]}3/2"
  done
  drums="$(rep 11 't/2 s*0.35 s*0.25 t/1*0.7 s*0.35 s*0.5 s*0.3') t*0.6 t*0.7 t*0.8 t*0.9 t t s*0.6 s"
  notes "$tmp/t_brass.wav" $step "$BRASS_OSC" "$BRASS_POST" "$melody"
  notes "$tmp/t_pad.wav" $step "$STRINGS_OSC" "lowpass 1500 fade h 0.15 {N} 0.3" "$pad"
  notes "$tmp/t_bass.wav" $step "$BASS_OSC" "$BASS_POST" "$bass"
  notes "$tmp/t_drums.wav" $step "" "" "$drums" "$KIT"
  wrapfx "$tmp/t_brass.wav" "$tmp/t_brass_fx.wav" chorus 0.7 0.9 50 0.4 0.25 2 -t
  mixdown "$tmp/title.wav" "$tmp/t_brass_fx.wav" 0.55 "$tmp/t_pad.wav" 0.35 "$tmp/t_bass.wav" 0.45 "$tmp/t_drums.wav" 0.5
  finish_loop "$tmp/title.wav" m_title reverb 50 50 80
}

# Credits: a gentle C major melody whose progression comes home to the
# tonic at the end of every pass; 10 bars at 100 beats a minute, 24 seconds.
music_credits() {
  local step=13230 melody arp="" pad="" c
  melody="E5/3 D5/1 C5/2 B4/2  A4/4 C5/2 F5/2  E5/3 D5/1 E5/2 G5/2  D5/6 r/2  C5/3 D5/1 E5/2 F5/2"
  melody+=" G5/3 F5/1 E5/2 D5/2  E5/3 D5/1 B4/2 G4/2  A4/4 C5/2 E5/2  D5/3 E5/1 F5/2 D5/2  C5/6 r/2"
  local -A chord=([Am]="A3+C4+E4" [F]="F3+A3+C4" [C]="C4+E4+G4" [G]="G3+B3+D4" [Em]="E3+G3+B3" [G7]="G3+B3+F4")
  local -A tones=([Am]="A3 E4 A4 C5" [F]="F3 C4 F4 A4" [C]="C4 G4 C5 E5" [G]="G3 D4 G4 B4" [Em]="E3 B3 E4 G4"
    [G7]="G3 D4 F4 B4")
  for c in Am F C G F G Em Am G7 C; do
    pad+=" ${chord[$c]}/8"
    arp+=" ${tones[$c]} ${tones[$c]}"
  done
  notes "$tmp/c_melody.wav" $step "$FLUTE_OSC" "$FLUTE_POST" "$melody"
  notes "$tmp/c_arp.wav" $step "$PLUCK_OSC" "$PLUCK_POST" "$arp"
  notes "$tmp/c_pad.wav" $step "$PAD_OSC" "$PAD_POST" "$pad"
  wrapfx "$tmp/c_melody.wav" "$tmp/c_melody_fx.wav" echo 0.8 0.7 450 0.3
  mixdown "$tmp/credits.wav" "$tmp/c_melody_fx.wav" 0.45 "$tmp/c_arp.wav" 0.3 "$tmp/c_pad.wav" 0.4
  finish_loop "$tmp/credits.wav" m_credits reverb 60 50 90
}

# The win screen's quiet loop: a warm G major progression with a harp;
# 16 seconds.
music_ending1() {
  local step=11025 pad="" arp="" c
  local -A chord=([G]="G3+B3+D4" [Em]="E3+G3+B3" [C]="C4+E4+G4" [D]="D4+F#4+A4")
  local -A tones=([G]="G3 D4 G4 B4 D5 B4 G4 D4" [Em]="E3 B3 E4 G4 B4 G4 E4 B3" [C]="C4 G4 C5 E5 G5 E5 C5 G4"
    [D]="D4 A4 D5 F#5 A5 F#5 D5 A4")
  for c in G Em C D; do
    pad+=" ${chord[$c]}/16"
    arp+=" ${tones[$c]} ${tones[$c]}"
  done
  notes "$tmp/e_pad.wav" $step "$PAD_OSC" "$PAD_POST" "$pad"
  notes "$tmp/e_arp.wav" $step "$PLUCK_OSC" "$PLUCK_POST" "$arp"
  mixdown "$tmp/ending1.wav" "$tmp/e_pad.wav" 0.5 "$tmp/e_arp.wav" 0.4
  finish_loop "$tmp/ending1.wav" ending1 echo 0.8 0.8 500 0.3 reverb 70 50 90
}

# ---------------------------------------------------------------- voices

# voice OUT OSC "VOWEL:SECONDS:F0START:F0END ..." [EFFECTS...]: a synthetic
# voice; each syllable is a buzzing oscillator gliding in pitch through
# resonances that stand for the vowel.
voice() {
  local f=$1 osc=$2 syllables=$3
  shift 3
  local -a args=()
  local s v d a b first=1
  local -A formants=([a]="730 1090 2440" [o]="570 840 2410" [u]="300 870 2240" [e]="530 1840 2480"
    [i]="270 2290 3010" [r]="450 1300 1700" [m]="250 1000 2500")
  for s in $syllables; do
    IFS=: read -r v d a b <<<"$s"
    ((first)) || args+=(:)
    first=0
    if [[ $v == _ ]]; then
      args+=(synth "$d" sine 0 vol 0)
      continue
    fi
    local -a fm fades
    read -r -a fm <<<"${formants[$v]}"
    read -r -a fades <<<"$(awk -v d="$d" 'BEGIN { a = d / 4; b = d / 3; printf "%.4f %.4f", (a < 0.03 ? a : 0.03), (b < 0.07 ? b : 0.07) }')"
    args+=(synth "$d" "$osc" "$a:$b" vol 0.12 lowpass 3500
      equalizer "${fm[0]}" 90h 16 equalizer "${fm[1]}" 140h 13 equalizer "${fm[2]}" 220h 9
      highpass 90 fade h "${fades[0]}" "$d" "${fades[1]}")
  done
  sox -R -r $SR -c 1 -n "${F32[@]}" "$f" "${args[@]}" "$@"
}

sounds_voices() {
  # The Zeth-Ul: low, growled, rasping.
  voice "$tmp/zeth1.wav" sawtooth "e:0.32:72:64 _:0.05 a:0.55:66:50 _:0.08 u:0.7:58:40" \
    tremolo 31 70 overdrive 14 30 gain -3 pad 0 1.2 reverb 60 60 80 echo 0.8 0.6 180 0.3
  finish_sound "$tmp/zeth1.wav" zeth1
  voice "$tmp/zeth2.wav" sawtooth "a:0.22:60:58 _:0.07 a:0.22:58:55 _:0.07 a:0.24:55:50 _:0.12 o:0.9:52:34" \
    tremolo 27 75 overdrive 16 30 pad 0 1.4 reverb 70 60 90 echo 0.8 0.6 220 0.35
  finish_sound "$tmp/zeth2.wav" zeth2

  # The Teveli, who gave the fleet its gate engine: glassy and serene.
  layered "$tmp/teveli1.wav" 2.6 "sine 520:1040 sine 780:1560 sine 660:1320 triangle 1040:2080" \
    tremolo 6 30 fade h 0.4 2.6 1.2 pad 0 1.5 reverb 90 30 100 chorus 0.6 0.9 55 0.4 0.25 2 -s
  finish_sound "$tmp/teveli1.wav" teveli1
  voice "$tmp/teveli2.a.wav" triangle "u:1.4:330:392 o:1.2:392:440 a:1.6:440:494 u:1.8:494:440" tremolo 5.5 25
  voice "$tmp/teveli2.b.wav" triangle "u:1.4:415:494 o:1.2:494:554 a:1.6:554:622 u:1.8:622:554" tremolo 5 25
  mixdown "$tmp/teveli2.mix.wav" "$tmp/teveli2.a.wav" 0.6 "$tmp/teveli2.b.wav" 0.5
  sox -R "$tmp/teveli2.mix.wav" "${F32[@]}" "$tmp/teveli2.wav" pad 0 2 chorus 0.6 0.9 55 0.4 0.25 2 -s reverb 95 40 100
  finish_sound "$tmp/teveli2.wav" teveli2

  # Quastrin: quick insect chitter.
  notes "$tmp/quastrin.wav" 2205 "square@0 square@30" "bandpass 2600 1.2k fade l 0.001 {N} {S}" \
    "C7 r G6 A7 r r E7 C7 r D7 r B6 F7 r r r C7 E7 G7 r A6 r r D7 C#7 r G7 r F#7 E7 r r r B6 D7 r C7 r r A7 r G6 E7 r r r r r"
  finish_sound "$tmp/quastrin.wav" quastrin tremolo 23 50 pad 0 0.4 reverb 30 50 40

  # Lumari: a shower of glass bells.
  notes "$tmp/lumari.wav" 4410 "$BELL_OSC" "$BELL_POST" \
    "E6/2 B6/2 G#6/2 C#7/2 E7/4 D#7/2 B6/2 F#6/3 E6/1 G#6/4 B5/8"
  finish_sound "$tmp/lumari.wav" lumari chorus 0.6 0.9 50 0.4 0.3 2.5 -s pad 0 1 reverb 80 30 100

  # Glorvenic raiders: a fast, rasping chatter.
  voice "$tmp/glorvenic.wav" square "i:0.09:210:260 e:0.08:250:190 _:0.03 i:0.07:240:300 a:0.1:280:200 _:0.05 \
e:0.08:230:260 i:0.08:260:220 _:0.03 a:0.09:300:240 e:0.07:260:320 _:0.08 i:0.12:320:200 a:0.2:220:150" \
    flanger 0 4 0 80 2 overdrive 8 20 pad 0 0.3 reverb 30
  finish_sound "$tmp/glorvenic.wav" glorvenic

  # Obrix: deep, bubbling.
  local bloops="" k
  for k in 0 1 2 3 4 5 6 7 8; do
    bloops+=" : synth 0.11 sine $((90 + (k * 37) % 120)):$((260 + (k * 53) % 200)) vol 0.7 fade q 0.005 0.11 0.06 : synth $(awk -v k=$k 'BEGIN { printf "%.3f", 0.04 + (k % 3) * 0.03 }') sine 0 vol 0"
  done
  # shellcheck disable=SC2086
  render "$tmp/obrix.a.wav" synth 0.02 sine 0 vol 0 $bloops
  voice "$tmp/obrix.b.wav" sine "o:0.8:48:44 u:0.9:44:38" tremolo 11 80
  mixdown "$tmp/obrix.mix.wav" "$tmp/obrix.a.wav" 0.7 "$tmp/obrix.b.wav" 0.8
  finish_sound "$tmp/obrix.mix.wav" obrix lowpass 1500 pad 0 0.6 reverb 60 70 70 echo 0.8 0.5 120 0.3

  # Varsko traders: a sly, nasal laugh.
  voice "$tmp/varsko.wav" sawtooth "e:0.14:190:170 _:0.06 e:0.13:180:160 _:0.06 e:0.13:170:150 _:0.06 \
e:0.13:160:140 _:0.1 m:0.5:150:120 i:0.35:130:160" chorus 0.7 0.9 45 0.4 0.4 2 -t pad 0 0.5 reverb 40
  finish_sound "$tmp/varsko.wav" varsko

  # Humans, at the end of the road: a rising "aah" chord.
  voice "$tmp/hunam.a.wav" sawtooth "a:2.2:147:147 o:2.0:147:147" tremolo 5 10
  voice "$tmp/hunam.b.wav" sawtooth "a:2.2:185:196 o:2.0:196:185" tremolo 5.3 10
  voice "$tmp/hunam.c.wav" sawtooth "a:2.2:220:247 o:2.0:247:220" tremolo 4.7 10
  voice "$tmp/hunam.d.wav" sawtooth "a:2.2:294:294 o:2.0:294:294" tremolo 5.1 10
  mixdown "$tmp/hunam.mix.wav" "$tmp/hunam.a.wav" 0.6 "$tmp/hunam.b.wav" 0.5 "$tmp/hunam.c.wav" 0.5 "$tmp/hunam.d.wav" 0.4
  finish_sound "$tmp/hunam.mix.wav" hunam fade h 0.6 4.2 1.5 chorus 0.6 0.9 55 0.4 0.25 2 -s pad 0 2 reverb 85 40 100
}

# ---------------------------------------------------------------- effects

sounds_effects() {
  # Enemy hits: an explosion and a searing beam.
  layered "$tmp/attack1.a.wav" 1.6 "brownnoise 0 whitenoise 0" lowpass 1800 fade l 0.003 1.6 1.6
  layered "$tmp/attack1.b.wav" 0.9 "sine 95:30 sine 60:25" fade l 0.002 0.9 0.9
  mixdown "$tmp/attack1.mix.wav" "$tmp/attack1.a.wav" 0.9 "$tmp/attack1.b.wav" 0.9
  finish_sound "$tmp/attack1.mix.wav" attack1 overdrive 10 30 pad 0 0.4 reverb 40 60 60
  layered "$tmp/attack2.a.wav" 0.9 "sawtooth 1400:180 sawtooth 1430:175 square 700:90" \
    overdrive 15 20 gain -3 lowpass 4000 fade q 0.005 0.9 0.5
  layered "$tmp/attack2.b.wav" 0.9 "whitenoise 0" bandpass 3000 2k tremolo 37 90 fade l 0 0.9 0.9
  mixdown "$tmp/attack2.mix.wav" "$tmp/attack2.a.wav" 0.7 "$tmp/attack2.b.wav" 0.4
  finish_sound "$tmp/attack2.mix.wav" attack2 flanger 0 3 0 70 3 pad 0 0.3 reverb 30

  # Our hits: a twin laser and a torpedo strike.
  render "$tmp/attack_h1.wav" synth 0.16 square 2400:350 vol 0.5 lowpass 5000 fade l 0.001 0.16 0.16 \
    : synth 0.04 sine 0 vol 0 : synth 0.16 square 2200:330 vol 0.5 lowpass 5000 fade l 0.001 0.16 0.16 \
    : synth 0.3 sine 0 vol 0
  finish_sound "$tmp/attack_h1.wav" attack_h1 echo 0.8 0.6 70 0.3 reverb 20
  layered "$tmp/attack_h2.a.wav" 0.35 "whitenoise 0 sawtooth 200:2000" gain -3 highpass 500 fade h 0.3 0.35 0.05
  layered "$tmp/attack_h2.b.wav" 1.0 "sine 130:40 brownnoise 0" lowpass 900 fade l 0.001 1.0 1.0
  join "$tmp/attack_h2.join.wav" "$tmp/attack_h2.a.wav" "$tmp/attack_h2.b.wav"
  finish_sound "$tmp/attack_h2.join.wav" attack_h2 overdrive 6 30 pad 0 0.4 echo 0.8 0.6 90 0.3 reverb 35

  # The turn's clock: tick ... tock.
  render "$tmp/ticktock.wav" synth 0.04 whitenoise bandpass 3200 600h fade l 0.0005 0.04 0.04 \
    : synth 0.46 sine 0 vol 0 : synth 0.05 whitenoise bandpass 1900 400h fade l 0.0005 0.05 0.05 : synth 0.45 sine 0 vol 0
  finish_sound "$tmp/ticktock.wav" ticktock reverb 15 50 20

  # Battle start: a klaxon with the enemy's growl beneath it.
  render "$tmp/cleansing.a.wav" synth 0.35 square 523 vol 0.5 lowpass 2500 fade q 0.01 0.35 0.03 : synth 0.35 square 392 vol 0.5 lowpass 2500 fade q 0.01 0.35 0.03 \
    : synth 0.35 square 523 vol 0.5 lowpass 2500 fade q 0.01 0.35 0.03 : synth 0.35 square 392 vol 0.5 lowpass 2500 fade q 0.01 0.35 0.03 \
    : synth 0.35 square 523 vol 0.5 lowpass 2500 fade q 0.01 0.35 0.03 : synth 0.6 square 392 vol 0.5 lowpass 2500 fade q 0.01 0.6 0.3
  voice "$tmp/cleansing.b.wav" sawtooth "_:0.5 e:0.45:62:58 _:0.05 a:0.6:58:48 _:0.05 i:0.7:52:38" tremolo 29 70 overdrive 14 30
  mixdown "$tmp/cleansing.mix.wav" "$tmp/cleansing.a.wav" 0.45 "$tmp/cleansing.b.wav" 0.8
  finish_sound "$tmp/cleansing.mix.wav" cleansing pad 0 0.8 reverb 50 50 70

  # Stingers.
  notes "$tmp/win.wav" 6615 "$BRASS_OSC" "$BRASS_POST" "C5 C5 C5 G5/3 E5+G5+C6/8"
  finish_sound "$tmp/win.wav" win pad 0 1 reverb 50 50 80
  notes "$tmp/ending2.a.wav" 22050 "$STRINGS_OSC" "lowpass 1100 fade h 0.3 {N} 0.6" "E4+G4+B4/3 D4+F4+A4/3 C4+Eb4+G4/3 B3+D4+F4/2 A3+C4+E4/6"
  notes "$tmp/ending2.b.wav" 22050 "$BASS_OSC" "lowpass 300 fade h 0.2 {N} 0.6" "E2/3 D2/3 C2/3 B1/2 A1/6"
  mixdown "$tmp/ending2.mix.wav" "$tmp/ending2.a.wav" 0.6 "$tmp/ending2.b.wav" 0.6
  finish_sound "$tmp/ending2.mix.wav" ending2 pad 0 1.5 reverb 80 50 100
  notes "$tmp/intro.a.wav" 11025 "" "" "w/8 r/4" "$KIT"
  notes "$tmp/intro.b.wav" 11025 "$BRASS_OSC" "lowpass 2000 fade q 0.02 {N} 1.2" "r/8 D4+A4+D5+F#5/4"
  notes "$tmp/intro.c.wav" 11025 "" "" "r/6 t*0.4 t*0.6 t/4" "$KIT"
  mixdown "$tmp/intro.mix.wav" "$tmp/intro.a.wav" 0.5 "$tmp/intro.b.wav" 0.6 "$tmp/intro.c.wav" 0.8
  finish_sound "$tmp/intro.mix.wav" intro pad 0 1.5 reverb 70 50 90
}

# ---------------------------------------------------------------- command blips

sounds_commands() {
  local beep="sine@0 sine@1200" post="fade q 0.004 {N} 0.03"
  notes "$tmp/cmnd01.wav" 4410 "$beep" "$post" "C6 r G6/2"
  notes "$tmp/cmnd02.wav" 4410 "$beep" "$post" "G6 E6 C6/2"
  render "$tmp/cmnd03.wav" synth 0.5 square 880 vol 0.5 tremolo 12 100 lowpass 3000 fade q 0.01 0.5 0.05
  render "$tmp/cmnd04.wav" synth 0.25 sawtooth 330:300 vol 0.5 lowpass 1500 fade q 0.01 0.25 0.03 : synth 0.08 sine 0 vol 0 \
    : synth 0.25 sawtooth 330:300 vol 0.5 lowpass 1500 fade q 0.01 0.25 0.03
  render "$tmp/cmnd05.wav" synth 0.3 sine 400:1600 fade q 0.01 0.3 0.05
  notes "$tmp/cmnd06.wav" 3528 "$beep" "$post" "A5 r A5 r"
  notes "$tmp/cmnd07.wav" 3087 "$beep" "$post" "C5 E5 G5 C6/3"
  layered "$tmp/cmnd08.wav" 0.4 "sawtooth 110 sawtooth 116" lowpass 900 fade q 0.01 0.4 0.05
  notes "$tmp/cmnd09.wav" 2646 "$beep" "$post" "E6 B6"
  render "$tmp/cmnd10.wav" synth 0.15 sine 1250 fade l 0.002 0.15 0.15 pad 0 0.8 echo 0.8 0.7 250 0.5 500 0.25
  notes "$tmp/cmnd11.wav" 6615 "$BRASS_OSC" "$BRASS_POST" "C5 E5 G5 C6/4"
  render "$tmp/cmnd12.wav" synth 0.3 square 1600:300 vol 0.5 lowpass 3000 fade q 0.01 0.3 0.05 : synth 0.05 sine 0 vol 0 \
    : synth 0.12 sine 300 fade q 0.005 0.12 0.03
  notes "$tmp/cmnd13.wav" 1764 "square@0" "lowpass 3500 fade q 0.002 {N} 0.01" \
    "C7 r E6 G7 r D7 A6 r r F7 C7 r B6 E7"
  local k
  for k in 01 02 03 04 05 06 07 08 09 10 11 12 13; do
    finish_sound "$tmp/cmnd$k.wav" "cmnd$k" pad 0 0.1 reverb 20 50 30
  done
}

make_sounds() {
  music_battle
  music_danger
  music_hyper
  music_orbit
  music_space
  music_title
  music_credits
  music_ending1
  sounds_voices
  sounds_effects
  sounds_commands
}
