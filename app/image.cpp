// NbImage keeps its destructor here so that its virtual table has one home.
#include "app/image.h"

NbImage::~NbImage() = default;
