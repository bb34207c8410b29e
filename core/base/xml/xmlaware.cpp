/*
 * Saves and loads an object through its XML engine: the object is bound to the engine under a tag,
 * then the engine writes or reads the text. The class methods pass their own engine and themselves
 * to the shared functions.
 */
#include "core/base/xml/xmlaware.h"

#include "core/base/langue/messages.h"
#include "core/base/xml/erreurxml.h"

const TClasseInfo& TXMLAware::StaticClassInfo() {
    // No factory is given: the constructor needs an engine.
    static const TClasseInfo info("TXMLAware", &TPersistent::StaticClassInfo(), nullptr, {});
    return info;
}

namespace xml_detail {
std::string SaveToXML(TCustomXMLRTTI* moteur, TPersistent& objet, const std::string& sTagName) {
    if (!moteur) throw EErreurXML(MsgRTTINonCharge());
    moteur->SetTagName(sTagName);
    moteur->SetRTTIObject(&objet);
    // Repeated after the binding, so the requested tag is the last one the engine receives.
    moteur->SetTagName(sTagName);
    return moteur->XML();
}

void LoadFromXML(TCustomXMLRTTI* moteur, TPersistent& objet, const std::string& sTagName,
                 std::string_view sXML) {
    if (!moteur) throw EErreurXML(MsgRTTINonCharge());
    moteur->SetTagName(sTagName);
    moteur->SetRTTIObject(&objet);
    moteur->SetTagName(sTagName);
    moteur->SetXML(sXML);
}
} // namespace xml_detail

std::string TXMLAware::SaveToXML(const std::string& sTagName) {
    return xml_detail::SaveToXML(fq.get(), *this, sTagName);
}

void TXMLAware::LoadFromXML(const std::string& sTagName, std::string_view sXML) {
    xml_detail::LoadFromXML(fq.get(), *this, sTagName, sXML);
}
