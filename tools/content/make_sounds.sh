#!/usr/bin/env bash
# Synthesises the game's 24 sound effects with sox into OUTDIR as OGG Vorbis files named after
# their sound assets. Chords and arpeggios are built as one channel per note, each delayed, then
# mixed down, so every effect is a single sox call.
set -euo pipefail
out=${1:?usage: make_sounds.sh OUTDIR}
mkdir -p "$out"
SOX=${SOX:-sox}

# fx NAME EFFECTS... : mono 44.1 kHz, repeatable noise (-R), float intermediate so nothing clips before normalising to -3 dB
fx() {
  local name=$1; shift
  "$SOX" -R -n -r 44100 -c 1 -e floating-point -b 32 "$out/$name.tmp.wav" "$@"
  "$SOX" -R "$out/$name.tmp.wav" -C 3 "$out/$name.ogg" norm -3
  rm -f "$out/$name.tmp.wav"
}

# layers NAME "EFFECTS" "EFFECTS"... : like fx, with each quoted chain rendered on its own and the
# results mixed, for sounds whose parts need envelopes of their own
layers() {
  local name=$1; shift
  local parts=() i=0 chain
  for chain in "$@"; do
    # shellcheck disable=SC2086 # each chain is a list of sox effect words
    "$SOX" -R -n -r 44100 -c 1 -e floating-point -b 32 "$out/$name.$i.wav" $chain
    parts+=("$out/$name.$i.wav")
    i=$((i + 1))
  done
  "$SOX" -R -m "${parts[@]}" -C 3 "$out/$name.ogg" norm -3
  rm -f "${parts[@]}"
}

# Interface
fx button_click          synth 0.035 square 2200 fade q 0.002 0.035 0.03 lowpass 5000
fx button_selection      synth 0.12 sine 1320 sine 1760 delay 0 0.05 remix - fade q 0.005 0.12 0.06
fx bad_v1_rev            synth 0.32 square 180 square 140 delay 0 0.14 remix - gain -10 lowpass 1800 fade q 0.01 0.32 0.08
fx open_to_human_v1      synth 0.45 pluck E5 pluck A5 pluck C#6 delay 0 0.07 0.14 remix - fade q 0 0.45 0.25
fx press_to_begin        synth 0.9 pluck C5 pluck E5 pluck G5 pluck C6 delay 0 0.08 0.16 0.24 remix - reverb 30 fade q 0 0.9 0.5
fx next_player           synth 0.5 sine G5 sine D6 delay 0 0.12 remix - tremolo 9 30 fade q 0.005 0.5 0.3

# Board spaces
fx bigdeal_smalldeal     synth 0.6 pluck A4 pluck C#5 pluck E5 pluck A5 delay 0 0.06 0.12 0.18 remix - fade q 0 0.6 0.3
fx market_land           synth 0.6 triangle D5 triangle F#5 triangle A5 delay 0 0.1 0.2 remix - fade q 0.01 0.6 0.25
fx doodad_land           synth 0.5 triangle C6 triangle G5 triangle E5 delay 0 0.09 0.18 remix - fade q 0.005 0.5 0.2
fx baby_land             synth 1.0 sine C6 sine E6 sine G6 sine C7 delay 0 0.15 0.3 0.45 remix - tremolo 6 20 fade q 0.01 1.0 0.4
fx charity_land_rev      synth 1.1 pluck F4 pluck A4 pluck C5 pluck F5 delay 0 0.12 0.24 0.36 remix - reverb 50 fade q 0 1.1 0.6
fx downsized_land        synth 0.9 sawtooth G3 sawtooth E3 sawtooth C3 delay 0 0.25 0.5 remix - lowpass 1200 fade q 0.01 0.9 0.3
fx divorce_land          synth 1.0 sine 660-220 sine 440-150 delay 0 0.2 remix - fade q 0.01 1.0 0.4
fx lawsuit_land          synth 0.7 square A2 square A2 square A2 delay 0 0.2 0.4 remix - gain -10 lowpass 900 fade q 0.005 0.7 0.15
fx tax_land              synth 0.8 triangle E4 triangle C4 triangle A3 delay 0 0.18 0.36 remix - lowpass 2500 fade q 0.01 0.8 0.3

# Money: a register "ka-ching" (a short drawer rattle, then bells)
layers payday_land \
  "synth 0.12 whitenoise gain -14 highpass 2000 fade q 0.005 0.12 0.1 pad 0 0.78" \
  "synth 0.9 pluck E6 pluck B6 delay 0.1 0.18 remix - fade q 0 0.9 0.5"
layers moneyflux_day_land_v1 \
  "synth 0.12 whitenoise gain -14 highpass 2000 fade q 0.005 0.12 0.1 pad 0 1.08" \
  "synth 1.2 pluck C6 pluck E6 pluck G6 pluck C7 delay 0.1 0.18 0.26 0.34 remix - fade q 0 1.2 0.6"

# Dice: short wooden knocks at uneven gaps
fx dice_roll             synth 0.05 brownnoise fade q 0.002 0.05 0.04 pad 0 0.6 channels 5 delay 0 0.09 0.21 0.3 0.44 remix - bandpass 900 600 fade q 0 0.65 0.1
fx dice_roll_single_rev  synth 0.05 brownnoise fade q 0.002 0.05 0.04 pad 0 0.4 channels 3 delay 0 0.12 0.27 remix - bandpass 1000 600 fade q 0 0.45 0.1

# Pieces: soft slides
fx piece_movement_v1     synth 0.3 pinknoise sine 300-600 remix 1v0.4,2v0.6 lowpass 2000 fade h 0.08 0.3 0.15
fx piece_movement_v2     synth 0.35 pinknoise sine 400-800 remix 1v0.3,2v0.7 lowpass 2500 fade h 0.06 0.35 0.15
fx piece_movement_v3     synth 0.4 pinknoise sine 500-250 remix 1v0.4,2v0.6 lowpass 1800 fade h 0.08 0.4 0.2

# Statement sheet: paper swishes in and out
fx financial_statments_in_rev  synth 0.3 pinknoise bandpass 3000 2000 fade h 0.22 0.3 0.06
fx financial_statments_out_rev synth 0.3 pinknoise bandpass 2500 2000 fade h 0.04 0.3 0.22
