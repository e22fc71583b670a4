// Display functions of the synth's parameters: stored value <-> the number the user reads and types.
#pragma once

namespace zorbel::display {

// Each pair maps a stored value to the shown number and back. Pairs marked f64 widen the input,
// compute in double precision and narrow the result; the others stay in single precision.

// f32: 0..1 <-> 0..100 % (-100..100 % for the bipolar depths).
float percent(float v);
float from_percent(float d);

// f64: VCO 2's ratio 1..4 as 0..24 semitones.
float coarse_semitones(float v);
float coarse_position(float d);

// f32: -1..1 <-> -50..50 cents.
float fine_cents(float v);
float fine_position(float d);

// f64: filter knob travel in octaves above 20 Hz <-> hertz (20..20480 Hz).
float cutoff_hz(float v);
float cutoff_marks(float d);

// f64: 0.002..1 s on an exponential sweep.
float attack_seconds(float v);
float attack_position(float d);

// f64: 0.15 s at 0, growing as 1/(1-c)^3 to infinity at 1.
float decay_seconds(float v);
float decay_position(float d);

// f64: 2..15 Hz, exponential.
float vibrato_hz(float v);
float vibrato_position(float d);

// f64: 0..27 Hz through the audio taper.
float vibrato_depth_hz(float v);
float vibrato_depth_position(float d);

// f64: the free-running repeat clock, 2..25 Hz.
float repeat_hz(float v);
float repeat_position(float d);

// f64: 0..2 s through the audio taper.
float glide_seconds(float v);
float glide_position(float d);

// f32: linear gain <-> decibels (0 is -inf dB).
float gain_db(float v);
float gain_linear(float d);

}  // namespace zorbel::display
