#pragma once

// The project tree's entries of picture books and comic books, for their kinds to carry. A makes
// left empty answers "Not available yet.": the studio registers them so until those features
// provide theirs.

#include "core/registry/kind_tree.h"

namespace tessarine_studio {

// "New Picture Book" in the books section (the book made opens in its studio); "New Page" on a
// picture book (`addPage` appends a one-page spread and answers the page with its number as
// name, which then opens); "Delete Page" on a page, asked first (`deletePage` gets the page's
// row, its book as owner, and answers the page to select after).
KindTree pictureBookTree(TreeMake newBook, TreeMake addPage, TreeMake deletePage);
// "New Comic Book" in the books section; the book made opens in its studio.
KindTree comicBookTree(TreeMake newBook);

}  // namespace tessarine_studio
