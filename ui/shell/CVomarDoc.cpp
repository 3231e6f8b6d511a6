#include "ui/shell/CVomarDoc.h"

#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"

bool CVomarDoc::OnNewDocument(const CResourceModule& module) {
    // A module without a title leaves the caption to the program name alone.
    m_strTitle = module.LoadString(IDS_DOC_TITLE);
    return true;
}
