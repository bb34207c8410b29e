/*
 * Loads an object from XML text by parsing it into a node tree, then matching the root's children
 * to the object's properties. Simple values are set directly, while nested objects and collection
 * items are turned back into text and handed to a child engine. String lists and collections are
 * refilled last, from the same children.
 */
#include "core/base/xml/middlexquickrtti.h"

#include "core/base/xml/collection.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/stringlist.h"
#include "core/base/xml/textexml.h"

void TMiddleXQuickRTTI::ChargeXML(std::string_view texte) {
    // Must come before the parse, because each node copies the flag from its parent when it is
    // created.
    fnode.SetShortTags(true);
    fnode.SetXML(texte);
    if (!fobj) return;

    for (const auto& [nom, p] : props) {
        int k = fnode.IndexByName(nom);
        if (k < 0) continue;
        const TMiddleXNode* enfant = fnode.ChildNode(k);
        if (p->Kind == tkClass) {
            TPersistent* objet = std::get<TPersistent*>(p->Lire(*fobj));
            if (!objet) continue;
            TCustomXMLRTTI& cache = CacheXML();
            cache.SetTagName(nom);
            cache.SetRTTIObject(objet);
            cache.SetXML(enfant->XML());
        } else if (p->XMLBrut) {
            // The inner XML is kept as it stands, without unescaping, so markup inside the value
            // survives.
            SetPropertyValue(nom, enfant->StoredValue());
        } else {
            SetPropertyValue(nom, textexml::Desechappe(enfant->StoredValue()));
        }
    }

    if (auto* liste = dynamic_cast<TStringList*>(fobj)) {
        liste->Clear();
        for (int k = 0; k < fnode.ChildNodeCount(); ++k)
            liste->Add(textexml::Desechappe(fnode.ChildNode(k)->Body()));
    } else if (auto* collection = dynamic_cast<TCollection*>(fobj)) {
        collection->Clear();
        std::string tagItem = collection->ItemClass().Nom().substr(1);
        for (int k = 0; k < fnode.ChildNodeCount(); ++k) {
            const TMiddleXNode* enfant = fnode.ChildNode(k);
            // A child holding only text, such as a simple property of the collection, is not taken
            // as an item.
            if (enfant->ChildNodeCount() == 0) continue;
            std::string type = enfant->Attribut("TYPE");
            try {
                const TClasseInfo* classe = GetClass(type);
                if (!classe) throw EErreurXML(type);
                TCollectionItem* item = collection->AjouteItem(*classe);
                TCustomXMLRTTI& cache = CacheXML();
                cache.SetTagName(tagItem);
                cache.SetRTTIObject(item);
                cache.SetXML(enfant->XML());
            } catch (...) {
                // Any failure while loading the item ends here, including an unknown class, so the
                // message names the item's type and the inner message is dropped.
                throw EErreurXML("Error Handling class [" + type + "]");
            }
        }
    }
}
