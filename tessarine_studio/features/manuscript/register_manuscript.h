#pragma once

// The manuscript editor's registration (feature). Its editor is opened by the workspace's scene
// and chapter tabs through makeDocumentEditor (document_editor.h).

namespace tessarine_studio {

class Registries;

void registerManuscript(Registries& registries);

}  // namespace tessarine_studio
