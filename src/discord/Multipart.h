#pragma once

#include <string>
#include <string_view>

namespace discord {

// A message with its war graph as Discord's webhook takes it: the JSON as
// the form field "payload_json" and the PNG as "files[0]".
struct MultipartBody {
    std::string contentType; // "multipart/form-data; boundary=..."
    std::string body;
};

// The boundary is one that occurs in neither part.
[[nodiscard]] MultipartBody multipartBody(std::string_view payloadJson, std::string_view png,
                                          std::string_view fileName);

} // namespace discord
