// The preferences file "OV3Dprefs": the rasteriser that the user forces or prefers.
#pragma once

// The preferences file's name in the preferences folder.
constexpr const char* kPreferencesFile = "OV3Dprefs";

// Reads the preferences file, when there is one: FORCE_RENDERER sets the forced rasteriser name,
// RENDERER sets it only while it is empty; other keys, comments and lines without a separator are ignored.
void Read_renderer_preferences();
