/*
 * Default bodies of two Platform hooks: no HTTP driver at all, and each log line written to
 * standard error.
 */
#include "toolkit/Platform.h"

#include "toolkit/HttpClient.h"

#include <cstdio>
#include <string>

namespace tk {

std::unique_ptr<HttpDriver> Platform::createHttpDriver(HttpClient& /*client*/) {
    return nullptr;
}

void Platform::logLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fputs(text.c_str(), stderr);
}

} // namespace tk
