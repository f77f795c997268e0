/*
 * Switches the single-line base editor to a taller multi-line one.
 */
#include "settings/widgets/MyTextMulti.h"

MyTextMulti::MyTextMulti()
{
    preferredHeight = 88;
    setMultiLine(true, false);
    setReturnKeyStartsNewLine(true);
    setScrollbarsShown(true);
}
