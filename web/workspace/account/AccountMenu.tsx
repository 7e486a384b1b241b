import { useCallback, useRef, useState, type ReactNode } from 'react';
import { useAuth } from '../../data/auth';
import { initialsOf } from '../../data/colors';
import { accountsConfigured } from '../../data/config';
import { useDismiss } from '../frame/useDismiss';
import './accountMenu.css';

export type AccountMenuLook = 'pill' | 'compact' | 'panel';

interface AccountMenuProps {
  look: AccountMenuLook;
  /** The panel look's status line under the name (the workspace's sync state). */
  status?: ReactNode;
}

/** The account button and its menu: who is using this device and where their notes live. */
export function AccountMenu({ look, status }: AccountMenuProps) {
  const auth = useAuth();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, root, close);

  const signedIn = auth.status === 'signed-in';
  const name = signedIn ? auth.profile?.displayName || 'Player' : 'Guest';
  const avatar = signedIn ? initialsOf(name) : 'G';
  const detail = signedIn ? (auth.session?.user.email ?? '') : 'Notes saved on this device only';

  const signOut = () => {
    setOpen(false);
    void auth.signOut().then(() => window.location.assign('/'));
  };

  return (
    <div ref={root} className={`account-menu account-menu-${look}`}>
      <button
        type="button"
        className="account-trigger"
        aria-label={look === 'pill' ? undefined : 'Account'}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <span className="account-avatar" aria-hidden="true">
          {avatar}
        </span>
        {look !== 'compact' ? (
          <span className="account-trigger-text">
            <span className="account-name">{name}</span>
            {look === 'panel' && status ? <span className="account-status">{status}</span> : null}
          </span>
        ) : null}
      </button>
      {open ? (
        <div className={look === 'pill' ? 'account-popup below' : 'account-popup above'} role="menu">
          <div className="account-popup-head">
            <div className="account-name">{name}</div>
            <div className="muted account-detail">{detail}</div>
          </div>
          {!signedIn && accountsConfigured() ? (
            <>
              <a role="menuitem" className="account-item" href="/auth/signup/">
                Create free account
              </a>
              <a role="menuitem" className="account-item" href="/auth/login/">
                Sign in
              </a>
            </>
          ) : null}
          {!signedIn && !accountsConfigured() ? (
            <div className="account-item inert faint">Accounts not configured</div>
          ) : null}
          <a role="menuitem" className="account-item" href="/app/settings/">
            {signedIn ? 'Settings & security' : 'Settings'}
          </a>
          {signedIn ? (
            <button type="button" role="menuitem" className="account-item" onClick={signOut}>
              Sign out
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
