#pragma once

#include "query/Records.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace favourites {

// The editor of one favourite: its name, address and game port. It holds a
// whole server entry while it is open, so that editing keeps everything a
// reply has filled in.
class TfrmFavourite {
public:
    // The widths of the edit boxes, in pixels.
    static constexpr int kServernameWidth = 225;
    static constexpr int kHostipWidth = 105;
    static constexpr int kHostportWidth = 49;

    TfrmFavourite();
    TfrmFavourite(const TfrmFavourite&) = delete;
    TfrmFavourite& operator=(const TfrmFavourite&) = delete;

    // Keeps a copy of the whole entry and shows its name, address and port.
    void SetEntry(const query::ServerEntry& entry);
    // Takes the boxes' texts into the copy's name, address and port (address
    // and port without the blanks around them), then copies the whole copy
    // to destination.
    void GetEntry(query::ServerEntry& destination);

    tk::Form form{"Favourite Editor", 388, 216};
    tk::Label lblTitle{"Edit the favourite"};
    tk::Label lblServername{"Server name"};
    tk::Label lblHostip{"Server address"};
    tk::Label lblHostport{"Server port"};
    // Each box keeps at most what its field of the entry holds.
    tk::Edit txtServername;
    tk::Edit txtHostip;
    tk::Edit txtHostport;
    tk::Button cmd_OK{"Save", tk::ModalResult::Ok};
    tk::Button cmd_Cancel{"Cancel", tk::ModalResult::Cancel};

private:
    query::ServerEntry m_entry;
};

// A new favourite: named "Another UT Server", no address, game port 7777,
// every other field empty.
[[nodiscard]] query::ServerEntry favouriteTemplate();

} // namespace favourites
