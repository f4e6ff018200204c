"""Members whose subsystems are not built yet: each is registered with its signature and
raises NotImplementedError naming itself once its arguments have been matched."""

import pytest

from tavro import _tavro as t


# (member as named in the error, call on a blank document)
UNAVAILABLE = [
    ("Document.compare()", lambda d: d.compare(t.Document(), "me", "2024-01-01T00:00:00Z")),
]


@pytest.mark.parametrize("member, call", UNAVAILABLE, ids=[m for m, _ in UNAVAILABLE])
def test_unavailable_member_names_itself(blank_document, member, call):
    with pytest.raises(NotImplementedError) as info:
        call(blank_document)
    assert str(info.value) == f"{member} is not available yet"
