#include "fleet/game.hpp"

namespace fleet {

// Opened in this order; rows 12 to 18 are the seven music loops.
const std::array<SoundTableRow, 40> kSoundTable = {{
    {&SoundBank::snd_zeth1, "snd_zeth1", "data\\zeth1.ogg", "sync", false},
    {&SoundBank::snd_zeth2, "snd_zeth2", "data\\zeth2.ogg", "sync", false},
    {&SoundBank::snd_win, "snd_win", "data\\win.ogg", "sync", false},
    {&SoundBank::snd_teveli1, "snd_teveli1", "data\\teveli1.ogg", "sync", false},
    {&SoundBank::snd_teveli2, "snd_teveli2", "data\\teveli2.ogg", "sync", false},
    {&SoundBank::snd_cleansing, "snd_cleansing", "data\\cleansing.ogg", "sync", false},
    {&SoundBank::snd_varsko, "snd_varsko", "data\\varsko.ogg", "sync", false},
    {&SoundBank::snd_ending1, "snd_ending1", "data\\ending1.ogg", "sync, vol", false},
    {&SoundBank::snd_ending2, "snd_ending2", "data\\ending2.ogg", "sync", false},
    {&SoundBank::snd_hunam, "snd_hunam", "data\\hunam.ogg", "sync, vol", false},
    {&SoundBank::snd_intro, "snd_intro", "data\\intro.ogg", "sync", false},
    {&SoundBank::mus_battle, "mus_battle", "data\\m_battle.ogg", "sync", true},
    {&SoundBank::mus_credits, "mus_credits", "data\\m_credits.ogg", "sync", true},
    {&SoundBank::mus_danger, "mus_danger", "data\\m_danger.ogg", "sync", true},
    {&SoundBank::mus_hyper, "mus_hyper", "data\\m_hyper.ogg", "sync", true},
    {&SoundBank::mus_orbit, "mus_orbit", "data\\m_orbit.ogg", "sync", true},
    {&SoundBank::mus_space, "mus_space", "data\\m_space.ogg", "sync", true},
    {&SoundBank::mus_title, "mus_title", "data\\m_title.ogg", "sync", true},
    {&SoundBank::snd_quastrin, "snd_quastrin", "data\\quastrin.ogg", "sync", false},
    {&SoundBank::snd_lumari, "snd_lumari", "data\\lumari.ogg", "sync", false},
    {&SoundBank::snd_glorvenic, "snd_glorvenic", "data\\glorvenic.ogg", "sync", false},
    {&SoundBank::snd_obrix, "snd_obrix", "data\\obrix.ogg", "sync", false},
    {&SoundBank::snd_attack1, "snd_attack1", "data\\attack1.ogg", "sync,vol", false},
    {&SoundBank::snd_attack2, "snd_attack2", "data\\attack2.ogg", "sync,vol", false},
    {&SoundBank::snd_attack_h1, "snd_attack_h1", "data\\attack_h1.ogg", "sync,vol", false},
    {&SoundBank::snd_attack_h2, "snd_attack_h2", "data\\attack_h2.ogg", "sync,vol", false},
    {&SoundBank::snd_ticktock, "snd_ticktock", "data\\ticktock.ogg", "sync", false},
    {&SoundBank::snd_cmnd01, "snd_cmnd01", "data\\cmnd01.ogg", "sync", false},
    {&SoundBank::snd_cmnd02, "snd_cmnd02", "data\\cmnd02.ogg", "sync", false},
    {&SoundBank::snd_cmnd03, "snd_cmnd03", "data\\cmnd03.ogg", "sync", false},
    {&SoundBank::snd_cmnd04, "snd_cmnd04", "data\\cmnd04.ogg", "sync", false},
    {&SoundBank::snd_cmnd05, "snd_cmnd05", "data\\cmnd05.ogg", "sync", false},
    {&SoundBank::snd_cmnd06, "snd_cmnd06", "data\\cmnd06.ogg", "sync", false},
    {&SoundBank::snd_cmnd07, "snd_cmnd07", "data\\cmnd07.ogg", "sync", false},
    {&SoundBank::snd_cmnd08, "snd_cmnd08", "data\\cmnd08.ogg", "sync", false},
    {&SoundBank::snd_cmnd09, "snd_cmnd09", "data\\cmnd09.ogg", "sync", false},
    {&SoundBank::snd_cmnd10, "snd_cmnd10", "data\\cmnd10.ogg", "sync", false},
    {&SoundBank::snd_cmnd11, "snd_cmnd11", "data\\cmnd11.ogg", "sync", false},
    {&SoundBank::snd_cmnd12, "snd_cmnd12", "data\\cmnd12.ogg", "sync", false},
    {&SoundBank::snd_cmnd13, "snd_cmnd13", "data\\cmnd13.ogg", "sync", false},
}};

}  // namespace fleet
