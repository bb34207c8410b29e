/*
 * Creates, links and removes the items of a list that owns them. AjouteItem checks the class,
 * builds the object through its class info, sets the item's back pointer and appends it, so an
 * item's position follows its order of creation.
 */
#include "core/base/xml/collection.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"

const TClasseInfo& TCollectionItem::StaticClassInfo() {
    static const TClasseInfo info("TCollectionItem", &TPersistent::StaticClassInfo(), nullptr, {});
    return info;
}

const TClasseInfo& TCollection::StaticClassInfo() {
    static const TClasseInfo info("TCollection", &TPersistent::StaticClassInfo(), nullptr, {});
    return info;
}

TCollection::TCollection(const TClasseInfo& itemClass) : itemClass_(&itemClass) {}

TCollectionItem* TCollection::AjouteItem(const TClasseInfo& classe) {
    // Only descendants of the item class: a file must not make the program build unrelated objects.
    if (!classe.DeriveDe(*itemClass_) || !classe.Instanciable())
        throw EErreurXML(i18n::_("Classe incompatible avec la collection : ") + classe.Nom());
    std::unique_ptr<TPersistent> objet = classe.Creer();
    // Until the release below, objet owns the new instance, so a failed cast destroys it when the
    // exception leaves.
    auto* item = dynamic_cast<TCollectionItem*>(objet.get());
    if (!item) throw EErreurXML(i18n::_("Classe incompatible avec la collection : ") + classe.Nom());
    objet.release();
    item->collection_ = this;
    items_.emplace_back(item);
    return item;
}

// An index outside 0 to Count() - 1 is ignored. Erasing destroys the item and moves later ones
// down by one.
void TCollection::Delete(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}
