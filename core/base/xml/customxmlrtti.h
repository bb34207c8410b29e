// Abstract object XML engine: writes the bound object's XML; the two reading engines derive from it.
#pragma once

#include "core/base/xml/rttienabler.h"

#include <string>
#include <string_view>

class TCustomXMLRTTI : public TRTTIEnabler {
public:
    // The bound object's XML.
    std::string XML();
    // Loads the bound object from a text.
    void SetXML(std::string_view texte) { ChargeXML(texte); }
    std::string Schema() const { return "<Not Supported/>"; }
    void SetSchema(const std::string&) {}

    const std::string& ObjectID() const { return fobjid; }
    void SetObjectID(std::string id) { fobjid = std::move(id); }
    const std::string& InTagProperties() const { return fintag; }
    void SetInTagProperties(std::string s) { fintag = std::move(s); }
    bool ShowType() const { return fshowtype; }
    void SetShowType(bool b) { fshowtype = b; }

    // Appends the bound object's XML to a text (nested objects are written into the same text).
    void AjouteXML(std::string& sortie);

protected:
    virtual void ChargeXML(std::string_view texte) = 0;
    // The node-tree engine replaces the message of an error raised while a nested object is written.
    virtual bool RenommeErreurEnfant() const = 0;
    TCustomXMLRTTI& CacheXML() { return static_cast<TCustomXMLRTTI&>(Cache()); }

    std::string fobjid;
    std::string fintag;
    bool fshowtype = true;

private:
    size_t tailleIndicative_ = 0;
};
