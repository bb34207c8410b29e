// Base of the program's objects that save themselves: one object XML block under a tag, in a UTF-16
// block file (alone or appended), optionally protected by an integrity trailer.
#pragma once

#include "core/base/xml/xmlaware.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Selects the string-search engine at construction (the node-tree engine is the default).
struct CreateSpeed_t {
    explicit CreateSpeed_t() = default;
};
inline constexpr CreateSpeed_t CreateSpeed{};

class TClassSauvegarde : public TXMLAware {
    PIROX_CLASSE_PERSISTANTE
public:
    // Integrity trailer: "<HASH>", 128 upper-case hexadecimal digits, "<\HASH>".
    static constexpr size_t LongueurTrailer = 141;
    // Default of the integrity key setting (files signed with it verify everywhere).
    static constexpr std::string_view CleIntegriteParDefaut = "Pirox:Empreinte/Blocs-XML#v5!";

    // Create: node-tree engine.
    TClassSauvegarde();
    // CreateSpeed: string-search engine.
    explicit TClassSauvegarde(CreateSpeed_t);

    virtual std::string GetDataXML(const std::string& aTag);
    virtual void SetDataXML(const std::string& aTag, std::string_view Value);
    virtual void BeforeGet() {}
    virtual void AfterSet() {}
    virtual void AfterGet() {}
    virtual void BeforeSet() {}
    virtual void Lire(const std::string& aNomFichier, const std::string& aTag);
    virtual void Ecrire(const std::string& aNomFichier, const std::string& aTag, bool Rewrite);

    bool AvecSignature() const { return fAvecSignature; }
    void SetAvecSignature(bool b) { fAvecSignature = b; }
    bool SignatureValide() const { return fSignatureValide; }
    bool VerifSignatureOuverture() const { return fVerifSignatureOuverture; }
    void SetVerifSignatureOuverture(bool b) { fVerifSignatureOuverture = b; }

    // Keyed digest of a text: the text in Windows-1252 (one byte per UTF-16 unit), SHA-512, the key
    // mixed in, 128 upper-case hexadecimal digits.
    static std::string CalculeEmpreinte(std::string_view texte, std::string_view cle);
    static std::string CalculeEmpreinteFlux(std::istream& flux, std::string_view cle);
    static void AppliqueCle(std::array<uint8_t, 64>& empreinte, std::string_view cle);
    static std::string TableauEnHexa(const uint8_t* octets, size_t n);

    // The integrity key setting, read by every signed read and write.
    static std::string CleIntegrite();
    static void SetCleIntegrite(std::string cle);

protected:
    bool fAvecSignature = false;
    bool fSignatureValide = false;
    bool fVerifSignatureOuverture = true;
};
