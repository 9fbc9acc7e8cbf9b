#include "files/FilesInit.h"

#include "files/Metric_H.h"

void FilesInit()
{
    MetricInit();
}

void FilesDone()
{
    MetricDone();
}
