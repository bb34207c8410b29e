// Rich edits loaded from and saved to rich text (RTF).
#pragma once

#include <string>

class QTextEdit;

// Replaces the edit's content by a rich text (a plain text is loaded as lines).
void RichEditDepuisTexte(QTextEdit& edit, const std::string& texte);
// The edit's content as rich text.
std::string RichEditVersTexte(const QTextEdit& edit);
