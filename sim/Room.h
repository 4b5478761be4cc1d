#pragma once
// A chat room: permanent (kind 4), public (kind 0) or private (kind 1).
#include <QList>
#include <QString>

#include "Wire.h"

class Presence;

struct Room {
  enum Kind { Public = 0, Private = 1, Permanent = 4 };
  QString name;
  int number = 0;
  int kind = Public;
  QString note;
  QString description;
  QList<Presence*> members;  // in order of arrival

  QString ref() const { return Wire::roomRef(name, number); }
};
