/* A plain pass-through LV2 plug-in from another vendor: it puts a second, foreign plug-in
   into the hosting test's LV2 world, as on any machine with other plug-ins installed. */
#include <lv2/core/lv2.h>

#include <stdlib.h>
#include <string.h>

typedef struct
{
    const float* in;
    float* out;
    double rate;
} Pass;

static LV2_Handle instantiate (const LV2_Descriptor* d, double rate, const char* bundle, const LV2_Feature* const* features)
{
    (void) d; (void) bundle; (void) features;
    Pass* p = (Pass*) calloc (1, sizeof (Pass));
    if (p != NULL)
        p->rate = rate;
    return p;
}

static void connect_port (LV2_Handle h, uint32_t port, void* data)
{
    Pass* p = (Pass*) h;
    if (port == 0)
        p->in = (const float*) data;
    else if (port == 1)
        p->out = (float*) data;
}

static void run (LV2_Handle h, uint32_t n)
{
    Pass* p = (Pass*) h;
    if (p->in != p->out)
        memmove (p->out, p->in, n * sizeof (float));
}

static void cleanup (LV2_Handle h) { free (h); }

static const LV2_Descriptor descriptor = {
    "http://example.org/torvek-tests/foreign-pass", instantiate, connect_port, NULL, run, NULL, cleanup, NULL
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : NULL;
}
