"""Measurement files (.dat header files with their data files, .chn MME
channel lists) as numpy arrays and pandas frames, read through the EboDriv
driver module the way a host reads them.

    import ebodriv
    with ebodriv.open("examples/demo.dat") as m:
        speed = m["Drehzahl"].values()      # float64, NaN for no-values
        t = m["Drehzahl"].time()
        frame = m.to_dataframe()            # needs pandas

The module is found through EBODRIV_MODULE, then beside this package, then in
the build tree of the checkout (build/default/bin); the reference host module
EboHost, which lends the driver its services, beside it (or EBOHOST_MODULE).
"""

from .errors import EboDrivError
from .measurement import Channel, Comment, Measurement, open

__all__ = ["Channel", "Comment", "EboDrivError", "Measurement", "open"]
