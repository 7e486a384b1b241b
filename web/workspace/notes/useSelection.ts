import { useCallback, useEffect, useState } from 'react';
import { readSelection, sameSelection, selectionHref, type Selection } from './selection';

export type Navigate = (selection: Selection, options?: { replace?: boolean }) => void;

/** The selection in the page address, and a way to change it (a new history entry unless replacing). */
export function useSelection(): [Selection, Navigate] {
  const [selection, setSelection] = useState(() => readSelection(window.location.search));

  useEffect(() => {
    const onPop = () => setSelection(readSelection(window.location.search));
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, []);

  const navigate = useCallback<Navigate>((next, options = {}) => {
    const href = selectionHref(next);
    const current = window.location.pathname + window.location.search;
    if (options.replace) window.history.replaceState(null, '', href);
    else if (href !== current) window.history.pushState(null, '', href);
    setSelection((previous) => (sameSelection(previous, next) ? previous : next));
  }, []);

  return [selection, navigate];
}
