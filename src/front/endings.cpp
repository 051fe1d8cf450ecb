// The game-over and win screens, the credits and the way back to the start.
#include <array>

#include "fleet/fleet.hpp"
#include "front/front.hpp"

namespace fleet {

namespace {

// Voices of events and rescues that may still be playing when a run ends.
constexpr std::array<SoundHandle SoundBank::*, 6> kEndingVoices = {
    &SoundBank::snd_teveli2, &SoundBank::snd_glorvenic, &SoundBank::snd_obrix,
    &SoundBank::snd_lumari,  &SoundBank::snd_quastrin,  &SoundBank::snd_varsko};

void stop_music_and_voices(Game& g) {
  stop_all_music(g);
  g.p.stop_sound(g.sounds.snd_intro);
  for (SoundHandle SoundBank::*voice : kEndingVoices) g.p.stop_sound(g.sounds.*voice);
}

// A new picture page with the picture on it; returns the picture's handle.
ImageHandle show_picture_page(Game& g, const char* file) {
  g.p.set_screen_mode(g.p.create_image(640, 480));
  const ImageHandle picture = g.p.load_image(file);
  g.p.put_image(0, 0, picture);
  return picture;
}

}  // namespace

Scene game_over_screen(Game& g) {
  g.p.draw_line(0, 0, 640, 480, 0, LineKind::FilledBox);
  stop_music_and_voices(g);
  g.p.play_sound(g.sounds.snd_zeth2);
  g.p.play_sound(g.sounds.snd_ending2);

  const ImageHandle picture = show_picture_page(g, "data\\gameover.png");
  g.p.set_text_cursor(1, 1);
  g.p.print_text("You died... Hit enter ", false);
  g.p.input_line_text();  // only Enter matters here

  g.p.free_image(picture);
  g.p.stop_sound(g.sounds.snd_ending2);
  g.p.stop_sound(g.sounds.snd_zeth2);
  return Scene::Credits;
}

Scene win_screen(Game& g) {
  g.p.draw_line(0, 0, 640, 480, 0, LineKind::FilledBox);
  stop_music_and_voices(g);
  g.p.set_sound_volume(g.sounds.snd_hunam, 1);
  g.p.set_sound_volume(g.sounds.snd_ending1, 0.2);
  g.p.loop_sound(g.sounds.snd_ending1);
  g.p.play_sound(g.sounds.snd_hunam);

  const ImageHandle picture = show_picture_page(g, "data\\groombridge.png");
  g.p.set_text_cursor(1, 1);
  g.p.print_text("You win! Hit enter to see the credits! ", false);
  g.ui.ack_input = g.p.input_line_text();

  g.p.free_image(picture);
  // The ending music and voice go on into the credits.
  return Scene::Credits;
}

Scene credits_screen(Game& g) {
  stop_music_and_voices(g);
  g.p.stop_sound(g.sounds.snd_ending1);
  g.p.stop_sound(g.sounds.snd_hunam);
  g.p.loop_sound(g.sounds.mus_credits);

  const ImageHandle picture = show_picture_page(g, "data\\credits.jpg");
  g.p.set_text_cursor(28, 15);
  g.p.print_text("Go to title? y/n ", false);
  g.ui.title_answer = g.p.input_line_text();

  g.p.free_image(picture);
  g.p.stop_sound(g.sounds.mus_credits);
  // Only exactly "y" goes back; "Y", "yes" and an empty line end the run
  // like "n". A restart clears nothing.
  if (g.ui.title_answer == "y") return Scene::RestartProgram;
  g.p.end_program();
}

}  // namespace fleet
