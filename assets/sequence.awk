# Turns a line of notes into the arguments of one sox command (one argument
# per output line) that renders them back to back, each note its own effect
# chain after a ":".
#
# Variables (awk -v):
#   rate   samples per second (44100)
#   step   length of one step in samples
#   osc    oscillators of the instrument: "type@cents type@cents ..."
#   post   effects after the oscillators; {N} is the note's length in
#          samples, {S} and {H} the note's length and half of it in seconds
#   kits   drum sounds: "name=oscillator|effects;..." ({N}, {S} as above)
# Input: tokens "NOTE/STEPS" separated by blanks. NOTE is a pitch (C4, F#3,
# Bb2), a chord of pitches joined by "+", "r" for a rest, or a drum name from
# `kits`. "/STEPS" defaults to 1. A trailing "*G" scales the note's volume.
#
# sox's own "mix" halves what came before at every oscillator, so a chord
# would lean on its last note. Instead every note is rendered on `voices`
# channels, one oscillator each (unused ones silent), and averaged to mono
# with "remix -"; the volume then undoes the averaging, leaving headroom for
# filters that overshoot.

function midi(name,    letter, pc, rest, acc, oct) {
  letter = substr(name, 1, 1)
  pc = index("C D EF G A B", letter) - 1
  if (pc < 0) { print "bad note " name > "/dev/stderr"; exit 2 }
  rest = substr(name, 2)
  acc = 0
  while (substr(rest, 1, 1) == "#" || substr(rest, 1, 1) == "b") {
    acc += (substr(rest, 1, 1) == "#") ? 1 : -1
    rest = substr(rest, 2)
  }
  oct = rest + 0
  return 12 * (oct + 1) + pc + acc
}

function hz(name) { return sprintf("%.4f", 440 * 2 ^ ((midi(name) - 69) / 12)) }

function fill(t, n) {
  gsub(/\{N\}/, n "s", t)
  gsub(/\{S\}/, sprintf("%.5f", n / rate), t)
  gsub(/\{H\}/, sprintf("%.5f", n / rate / 2), t)
  return t
}

function emit(text,    parts, k, c) {
  c = split(text, parts, /[ \t]+/)
  for (k = 1; k <= c; k++) if (parts[k] != "") print parts[k]
}

BEGIN {
  nk = split(kits, kitlist, ";")
  for (i = 1; i <= nk; i++) {
    eq = index(kitlist[i], "=")
    if (eq > 0) kit[substr(kitlist[i], 1, eq - 1)] = substr(kitlist[i], eq + 1)
  }
  nosc = split(osc, oscs, /[ \t]+/)
  if (voices == "") voices = 8
  if (rate == "") rate = 44100
  first = 1
}

{
  for (t = 1; t <= NF; t++) {
    tok = $t
    gain = 1
    if ((star = index(tok, "*")) > 0) { gain = substr(tok, star + 1) + 0; tok = substr(tok, 1, star - 1) }
    steps = 1
    if ((slash = index(tok, "/")) > 0) { steps = substr(tok, slash + 1) + 0; tok = substr(tok, 1, slash - 1) }
    n = steps * step
    if (!first) print ":"
    first = 0
    if (tok == "r") {
      emit("synth " n "s sine 0 remix - vol 0")
    } else if (tok in kit) {
      bar = index(kit[tok], "|")
      line = "synth " n "s " substr(kit[tok], 1, bar - 1)
      for (v = 2; v <= voices; v++) line = line " sine 0"
      emit(line " remix - vol " sprintf("%.4f", gain * voices / 2) " " fill(substr(kit[tok], bar + 1), n))
    } else {
      m = split(tok, chord, "+")
      if (m * nosc > voices) { print "too many oscillators in " tok > "/dev/stderr"; exit 2 }
      line = "synth " n "s"
      for (c = 1; c <= m; c++) {
        f = hz(chord[c])
        for (o = 1; o <= nosc; o++) {
          at = index(oscs[o], "@")
          cents = substr(oscs[o], at + 1) + 0
          line = line " " substr(oscs[o], 1, at - 1) " " sprintf("%.4f", f * 2 ^ (cents / 1200))
        }
      }
      for (v = m * nosc + 1; v <= voices; v++) line = line " sine 0"
      emit(line " remix - vol " sprintf("%.4f", 0.7 * gain * voices / (m * nosc)) " " fill(post, n))
    }
  }
}
