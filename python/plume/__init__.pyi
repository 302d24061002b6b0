# Type stubs of the plume package.
import os
from typing import NamedTuple, Union, overload

_OptionValue = Union[str, int, bool, list[str], tuple[str, ...]]
_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class Finding(NamedTuple):
    line: int
    column: int
    level: str
    code: int
    message: str

class Result(NamedTuple):
    output: Union[str, bytes]
    findings: list[Finding]
    status: int

@overload
def repair(page: str, **options: _OptionValue) -> Result: ...
@overload
def repair(page: Union[bytes, bytearray, memoryview], **options: _OptionValue) -> Result: ...
def repair_file(path: _Path, **options: _OptionValue) -> Result: ...
