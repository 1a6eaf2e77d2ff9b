/*
 * Fills the editor's boxes from a server entry and reads them back into a kept copy of it, so
 * fields the boxes do not show come back unchanged; SetEntry must come first for those fields to
 * be the entry's own.
 */
#include "favourites/FavouriteEditor.h"

#include "toolkit/Ascii.h"

#include <string_view>

namespace favourites {

namespace {
// What typing or pasting leaves around an address or a port.
constexpr std::string_view kBlanks = " \t\r\n";
} // namespace

TfrmFavourite::TfrmFavourite() {
    using query::ServerEntry;
    // The limits come from the capacities of the entry's fixed-text fields, so nothing typed is
    // cut when it is stored.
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
    // Only the address and port are trimmed; a name may keep its blanks.
    m_entry.address = tk::trimmed(txtHostip.text(), kBlanks);
    m_entry.hostport = tk::trimmed(txtHostport.text(), kBlanks);
    destination = m_entry;
}

query::ServerEntry favouriteTemplate() {
    query::ServerEntry entry;
    entry.hostname = "Another UT Server";
    entry.hostport = "7777";
    return entry;
}

} // namespace favourites
