// The progress splash that the plug-in draws into the browser's port while the applet downloads: one of six
// pictures (kept in resources/ beside the library) by the share received, and the byte counts.
#pragma once

#include <cstdint>
#include <string>

// The side of the splash pictures, in pixels.
constexpr int32_t kSplashSide = 256;

// The picture for received of total bytes: below 20 % "empty.jpg", then one per 20 % up to "80percent.jpg",
// from 100 % "Finished.jpg"; always "Finished.jpg" when finished, and "empty.jpg" for a total of 0 or less.
const char* Splash_picture_name(int64_t received, int64_t total, bool finished);

// The byte counts as the splash shows them: "%s of %s", each count through StringUtils::FormatBytes.
std::string Splash_text(int64_t received, int64_t total);

// The top-left corner of the picture centred in a rectangle of the port, in the port's pixels from the top:
// the halvings are truncated toward zero as the bottom-up form of the formula does.
void Splash_picture_corner(int32_t left, int32_t top, int32_t width, int32_t height, int32_t* x, int32_t* y);

// The folder of the splash pictures: "resources/" beside the library that holds this code.
std::string Splash_folder();

// Draws the splash in the plug-in's area: white, the picture, with finished a pause of 100 ms, and the byte
// counts once the size is known. Nothing once the splash has stopped or the player stops.
void DrawLogo(bool finished);
