#pragma once
// Writes the back buffer of the current GL context to a PNG file.
#include <string>

namespace sd::gl {

bool writeScreenshot(const std::string& file, int width, int height, std::string& error);

}  // namespace sd::gl
