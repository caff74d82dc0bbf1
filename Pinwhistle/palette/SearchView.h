#pragma once

#include "store/Note.h"

#include <QString>

// The palette's root view. Its helpers, used by the rows and lists inside it.
class SearchView {
public:
    // The spoken label of a note row: "Blue note, Groceries, pinned" (the colour's name with
    // a capital, the displayable title, and "pinned" only for a pinned note).
    static QString label(const Note& note);
};
