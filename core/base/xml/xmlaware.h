// Root of every object saved as object XML: holds its engine and turns itself into XML and back.
#pragma once

#include "core/base/xml/customxmlrtti.h"
#include "core/base/xml/persistent.h"

#include <memory>
#include <string>

class TXMLAware : public TPersistent {
    PIROX_CLASSE_PERSISTANTE
public:
    explicit TXMLAware(std::unique_ptr<TCustomXMLRTTI> moteur) : fq(std::move(moteur)) {}
    TXMLAware(const TXMLAware&) = delete;
    TXMLAware& operator=(const TXMLAware&) = delete;

    std::string SaveToXML(const std::string& sTagName);
    void LoadFromXML(const std::string& sTagName, std::string_view sXML);
    TCustomXMLRTTI* Moteur() const { return fq.get(); }

protected:
    std::unique_ptr<TCustomXMLRTTI> fq;
};

namespace xml_detail {
// Shared by every saved-object base: bind, tag, write or read.
std::string SaveToXML(TCustomXMLRTTI* moteur, TPersistent& objet, const std::string& sTagName);
void LoadFromXML(TCustomXMLRTTI* moteur, TPersistent& objet, const std::string& sTagName,
                 std::string_view sXML);
} // namespace xml_detail
