; The one chip every sound of the game is played on. soundbuild sends each note of a
; score as one event of instrument 1:
;   p4 wave: 0 pulse 12.5 %, 1 pulse 25 %, 2 pulse 50 %, 3 triangle, 4 noise
;   p5 level        p6 start Hz     p7 end Hz (a glide; = p6 when steady)
;   p8 held seconds (the note's length; the release follows it)
;   p9 attack s     p10 decay s     p11 sustain level   p12 release s
;   p13 low-pass Hz (0: none)       p14 high-pass Hz (0: none)
;   p15 noise seed, 0..1 (every note its own, the same on every build)
sr = 22050
ksmps = 16
nchnls = 1
0dbfs = 1
A4 = 440

instr 1
  iwave = p4
  iheld = p8
  iattack = max(p9, 1 / sr)
  idecay = max(p10, 1 / sr)
  isustain = p11
  irelease = max(p12, 1 / sr)

  kt timeinsts
  ; A glide moves exponentially over the held time, then stays.
  kcps = p6 * pow(p7 / p6, min(kt / iheld, 1))

  if kt < iattack then
    klevel = kt / iattack
  elseif kt < iattack + idecay then
    klevel = 1 - (1 - isustain) * (kt - iattack) / idecay
  else
    klevel = isustain
  endif
  if kt > iheld then
    klevel = klevel * max(0, 1 - (kt - iheld) / irelease)
  endif
  aenv interp klevel

  if iwave < 3 then
    iduty = (iwave == 0 ? 0.125 : (iwave == 1 ? 0.25 : 0.5))
    asig vco2 1, kcps, 2, iduty
  elseif iwave == 3 then
    asig vco2 1, kcps, 12
  else
    ; The noise clock runs at eight times the note: high notes hiss, low notes rumble.
    ; Held random steps forced to full level, like a chip's one-bit noise.
    anoise randh 1, kcps * 8, p15, 1
    asig limit anoise * 1000000, -1, 1
  endif

  if p13 > 0 then
    asig butlp asig, p13
  endif
  if p14 > 0 then
    asig buthp asig, p14
  endif
  out asig * aenv * p5
endin
