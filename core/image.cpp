// NbImage keeps its destructor here so that its virtual table has one home.
#include "core/image.h"

NbImage::~NbImage() = default;
