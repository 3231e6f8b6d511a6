#pragma once

class CResourceModule;
class QDialog;

// Builds dialog template nTemplateId of the module into pDialog: the form's
// top-level widget becomes the dialog itself, so its size and caption land
// on it and its controls become its children. The dialog keeps the form's
// size and opens centred on its owner. False when the module has no usable
// form of that id.
bool LoadModuleForm(const CResourceModule& module, int nTemplateId, QDialog* pDialog);
