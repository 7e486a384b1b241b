import { useState } from 'react';
import { wipeGuestData } from '../../data/guestImport';
import { useCounts } from '../../data/hooks';
import type { LocalCache } from '../../data/localCache';
import { DatabaseIcon } from './icons';
import { SettingsSection } from './SettingsSection';

export function storedDataSentence(notes: number, folders: number, signedIn: boolean): string {
  return (
    `${notes} notes in ${folders} folders are stored in this browser` +
    (signedIn ? ' for your account' : '') +
    '.' +
    (signedIn ? ' Cloud sync arrives in the next update.' : ' Clearing your browser data deletes them.')
  );
}

/** What this browser holds, and for a guest the way to delete it. */
export function DataSection({ db, signedIn }: { db: LocalCache | null; signedIn: boolean }) {
  const counts = useCounts(db);
  const [confirming, setConfirming] = useState(false);
  const wipe = async () => {
    if (db) await wipeGuestData(db);
    setConfirming(false);
  };
  return (
    <SettingsSection icon={<DatabaseIcon />} title="Data on this device">
      <p className="settings-text">{storedDataSentence(counts?.notes ?? 0, counts?.folders ?? 0, signedIn)}</p>
      {!signedIn &&
        (confirming ? (
          <div className="settings-confirm" role="alertdialog" aria-label="Delete guest data">
            <p>Delete every guest note in this browser? This can’t be undone.</p>
            <div className="settings-actions">
              <button type="button" className="btn btn-danger-solid" onClick={() => void wipe()}>
                Delete all
              </button>
              <button type="button" className="btn" onClick={() => setConfirming(false)}>
                Cancel
              </button>
            </div>
          </div>
        ) : (
          <button type="button" className="btn btn-danger" onClick={() => setConfirming(true)}>
            Delete guest data…
          </button>
        ))}
    </SettingsSection>
  );
}
