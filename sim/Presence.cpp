/*
 * Builds the field lists sent for a presence in member and friend lines, with the numbers written
 * as decimal text.
 */
#include "Presence.h"

QStringList Presence::memberFields() const {
  return {key, QString::number(status), pseudo, QString::number(flags), QString::number(age), QString::number(sex), town};
}

QStringList Presence::friendFields() const {
  return {key, pseudo, QString::number(flags), QString::number(age), QString::number(sex), town, friendsMessage};
}
