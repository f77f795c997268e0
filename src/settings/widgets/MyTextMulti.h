#pragma once
// Multi-line text entry without word wrap; reports like MyTextEditor.
// Message thread only.
#include "settings/widgets/MyTextEditor.h"

class MyTextMulti : public MyTextEditor
{
public:
    MyTextMulti();
};
