// The registry of object kinds. A document file or a clipboard tape names
// each object by its kind letter - "E" equation, "P" picture, "G" graph,
// "I" image, "T" table, "X" variable view - and the object table makes
// the object through the constructor registered for that letter. Each
// subsystem registers its kinds when it starts; the registry knows no kind
// itself, so the document model does not depend on the subsystems above.
//
// A kind registers two things: a maker that constructs an object for a
// document with defaults off (null when no block can be had), and a
// skipper that reads one tape form into a temporary of the kind and drops
// it, so a clipboard tape stays in step when the real object cannot be
// made. A kind whose new objects need their defaults (a size, trace
// styles with their colours) registers a third maker for the Insert menu;
// readers never use it, as defaults may add to the document's tables.
#pragma once

#include <new>

class qDocInfo;
class qObject;
class qTape;

using qObjectMaker = qObject* (*)(qDocInfo* info);
using qObjectTapeSkipper = void (*)(qTape& tape);
// Makes a new object of a kind that comes in variants (a numbered equation
// or an expression, say) for a document, sized for a font of points; null
// when no block can be had.
using qObjectVariantMaker = qObject* (*)(qDocInfo* info, int variant, int points);

struct qObjectKind {
    qObjectMaker make = nullptr;
    qObjectTapeSkipper skipTape = nullptr;
    qObjectMaker makeNew = nullptr;  // defaults on; null: make serves
};

// Whether c is one of the six kind letters of stored objects.
bool isObjectKindLetter(char c);
// Registers (or replaces) the kind of a letter; false for a byte that is
// no kind letter or a null maker or skipper.
bool registerObjectKind(char letter, qObjectMaker make, qObjectTapeSkipper skipTape);
// Forgets the kind of a letter (and its variant maker).
void unregisterObjectKind(char letter);
// Registers the maker of a kind's new objects with their defaults on, for
// the Insert menu; false for a letter without a kind or a null maker.
bool registerNewObjectMaker(char letter, qObjectMaker makeNew);
// A new object of a kind for the Insert menu: its defaults maker, else its
// maker; null when the letter has no kind or no block can be had.
qObject* makeNewObject(char letter, qDocInfo* info);
// Registers the maker of new objects with a variant and a point size for
// a kind letter; false for a byte that is no kind letter or a null maker.
bool registerObjectVariantMaker(char letter, qObjectVariantMaker make);
// The variant maker of a letter, null when none is registered.
qObjectVariantMaker objectVariantMaker(char letter);
// The kind registered for a letter, null when none.
const qObjectKind* objectKind(char letter);

// Registers a kind class T, constructible from a document's information
// (null for a temporary) with defaults off.
template <class T> bool registerObjectKind(char letter) {
    return registerObjectKind(
        letter, [](qDocInfo* info) -> qObject* { return new (std::nothrow) T(info); },
        [](qTape& tape) {
            T temporary(nullptr);
            temporary.readFromTape(tape);
        });
}
