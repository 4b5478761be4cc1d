#pragma once

#include <string>

class QComboBox;

// What the room and the private-dialogue views share for writing a message.

// Fills a drop-down list with the twelve colour names, each in its colour
// (the rainbow entry stays black).
void FillColourList(QComboBox* list);
// Fills a drop-down list with the four speaking modes.
void FillModeList(QComboBox* list);
// The input line never carries the wire's separators into a message.
std::string WithoutSeparators(std::string text);
