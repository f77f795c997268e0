#pragma once
// How backlash is compensated: the values of the settings field
// `motorBacklashType`. Plain int constants, because the field is an int that
// settings files and plug-ins hold.
namespace BacklashType
{
enum Value : int
{
    Off = 0,       ///< no compensation
    External = 1,  ///< the machine rests where an axis reverses, and the controller takes up the play
    Internal = 2,  ///< positions are moved by the play, and a move that takes it up is inserted
};
}
