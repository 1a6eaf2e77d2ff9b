/*
 * Builds the multipart/form-data body for a webhook post that carries the message JSON and one PNG
 * file. It uses a boundary that occurs in neither part.
 */
#include "discord/Multipart.h"

namespace discord {

MultipartBody multipartBody(std::string_view payloadJson, std::string_view png,
                            std::string_view fileName) {
    std::string boundary = "skarvell-report-boundary";
    // Tries the plain boundary first, then "-0", "-1" and so on, until one occurs in neither the
    // JSON nor the PNG bytes.
    for (int n = 0; payloadJson.find(boundary) != std::string_view::npos ||
                    png.find(boundary) != std::string_view::npos;
         ++n) {
        boundary = "skarvell-report-boundary-" + std::to_string(n);
    }
    MultipartBody out;
    out.contentType = "multipart/form-data; boundary=" + boundary;
    std::string& b = out.body;
    // The extra 400 bytes cover the part headers and boundary lines around the two parts.
    b.reserve(payloadJson.size() + png.size() + 400);
    b += "--" + boundary + "\r\n";
    b += "Content-Disposition: form-data; name=\"payload_json\"\r\n";
    b += "Content-Type: application/json\r\n\r\n";
    b += payloadJson;
    b += "\r\n--" + boundary + "\r\n";
    b += "Content-Disposition: form-data; name=\"files[0]\"; filename=\"";
    b += fileName;
    b += "\"\r\nContent-Type: image/png\r\n\r\n";
    b += png;
    b += "\r\n--" + boundary + "--\r\n";
    return out;
}

} // namespace discord
