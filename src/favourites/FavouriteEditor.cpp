#include "favourites/FavouriteEditor.h"

#include <string_view>

namespace favourites {

namespace {

std::string_view withoutBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

TfrmFavourite::TfrmFavourite() {
    using query::ServerEntry;
    txtServername.setMaxLength(decltype(ServerEntry::hostname)::kCapacity);
    txtHostip.setMaxLength(decltype(ServerEntry::address)::kCapacity);
    txtHostport.setMaxLength(decltype(ServerEntry::hostport)::kCapacity);
}

void TfrmFavourite::SetEntry(const query::ServerEntry& entry) {
    m_entry = entry;
    txtServername.setText(entry.hostname.str());
    txtHostip.setText(entry.address.str());
    txtHostport.setText(entry.hostport.str());
}

void TfrmFavourite::GetEntry(query::ServerEntry& destination) {
    m_entry.hostname = txtServername.text();
    m_entry.address = withoutBlanks(txtHostip.text());
    m_entry.hostport = withoutBlanks(txtHostport.text());
    destination = m_entry;
}

query::ServerEntry favouriteTemplate() {
    query::ServerEntry entry;
    entry.hostname = "Another UT Server";
    entry.hostport = "7777";
    return entry;
}

} // namespace favourites
