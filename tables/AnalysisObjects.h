#pragma once

// The classes of the ZelvanAnalysisObjects library (ZelvanTable, ZelvanVariantTable, ZelvanObjectSaver)
// are registered in the ClassRegistry, by versioned ProgID, plain ProgID and class id, when the library is
// loaded; this call does the same again and may be made any number of times (tests use it).
void registerAnalysisObjectsClasses();
