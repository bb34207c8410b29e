// The one place the program asks the user: message boxes and questions go through it, and tests
// install an answerer of their own so that no modal window ever waits for a click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class TTypeDialogue { Avertissement = 0, Erreur = 1, Information = 2, Confirmation = 3, Personnalise = 4 };

// Buttons as a bit set, answers as the standard modal results (the callback's values).
namespace reponse {
inline constexpr int32_t OK = 1, Annuler = 2, Abandonner = 3, Reessayer = 4, Ignorer = 5, Oui = 6, Non = 7;
} // namespace reponse
namespace boutons {
inline constexpr uint32_t Oui = 1u << 0, Non = 1u << 1, OK = 1u << 2, Annuler = 1u << 3;
} // namespace boutons

class TQuestionneur {
public:
    using TRepondeur = std::function<int32_t(TTypeDialogue, const std::string& texte, uint32_t boutons)>;

    // Shows the box (or asks the installed answerer) and gives the button chosen.
    static int32_t Demande(TTypeDialogue type, const std::string& texte, uint32_t boutons);
    static void Informe(TTypeDialogue type, const std::string& texte) { Demande(type, texte, boutons::OK); }

    // Replaces the boxes by an answerer (tests); an empty one restores the boxes.
    static void InstalleRepondeur(TRepondeur repondeur);
};
