// The application model text and the short element that tells the host
// where to find it.
#pragma once

#include <string>
#include <string_view>

namespace model {

// The EXPRESS schema of the application model, lines ended by '\n'. Written
// to the model file in text mode, so on Windows each line ends in CR LF.
std::string_view ModelText();

// The element handed to the host in place of the model itself: the model
// file's path inside a modelfile element with the model's build number.
std::string ModelFileElement(const std::string &path);

}  // namespace model
