/*
 * Defines the virtual destructor that lets base pointers delete derived items.
 */
#include "run/SectionItem.h"

#include "platform/display/MovieClip.h"

SectionItem::~SectionItem() = default;
