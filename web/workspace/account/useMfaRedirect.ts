import { useEffect } from 'react';
import type { AuthStatus } from '../../data/auth';
import { secondFactorPage } from './returnTarget';

/** Pages under "/app/" wait on the second-factor page until the code is verified. */
export function useMfaRedirect(status: AuthStatus): void {
  useEffect(() => {
    if (status !== 'needs-mfa') return;
    const here = window.location.pathname + window.location.search;
    window.location.replace(secondFactorPage(here));
  }, [status]);
}
