#pragma once
// Reference geometry from the settings record: the dotted grid on the working
// plane and the dotted box around the travel limits of an axis group (0 = XYZ,
// 1 = ABC, 2 = UVW), and the dotted axis lines from the work origin.
// Render thread only; the settings record is read without a lock.
#include "view3d/GL_PartList.h"

/// Fills `list` (emptied first) with the group's grid.
void BuildGrid(GL_PartList& list, const GL_Extensions* e, int group);
/// Fills `list` (emptied first) with the 16 dotted edges of the group's limits box.
void BuildLimitsBox(GL_PartList& list, const GL_Extensions* e, int group);
/// Fills `list` (emptied first) with up to three 500-unit axis lines from the origin.
void BuildAxisLines(GL_PartList& list, const GL_Extensions* e, bool showX, bool showY, bool showZ);
