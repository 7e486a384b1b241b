import { useRef, useState, type ReactNode } from 'react';
import type { LocalCache } from '../../data/localCache';
import type { NoteRecord } from '../../data/records';
import { Modal } from '../frame/Modal';
import { Icon } from '../notes/icons';
import type { ExportFile } from './exportNotes';
import type { ImportSummary } from './importFiles';
import './transfer.css';

/*
 * The buttons that carry notes out and in. The Markdown, archive and editor
 * schema code loads when one is pressed, never with the page.
 */

type Named = { id: string; name: string };

type ExportCode = typeof import('./exportNotes');

async function offer(make: (code: ExportCode) => Promise<ExportFile>): Promise<void> {
  const code = await import('./exportNotes');
  code.offerDownload(await make(code));
}

export const downloadNote = (db: LocalCache, note: NoteRecord) => offer((code) => code.exportNote(db, note));
export const downloadFolder = (db: LocalCache, folder: Named) => offer((code) => code.exportFolder(db, folder));
export const downloadGame = (db: LocalCache, game: Named) => offer((code) => code.exportGame(db, game));

const failureText = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

/** An icon button that runs an export and says so when it fails. */
export function ExportButton({ label, run }: { label: string; run: () => Promise<void> }) {
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const start = async () => {
    setBusy(true);
    setError(null);
    try {
      await run();
    } catch (failure) {
      setError(`Export failed: ${failureText(failure)}`);
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <button
        type="button"
        className="ws-icon-button"
        aria-label={label}
        title={label}
        disabled={busy}
        onClick={() => void start()}
      >
        <Icon name="download" />
      </button>
      {error ? (
        <span className="transfer-error" role="alert">
          {error}
        </span>
      ) : null}
    </>
  );
}

/** The accepted files, for the picker. */
const ACCEPT = '.md,.markdown,.txt,.zip,text/markdown,text/plain,application/zip';

/** Picks Markdown, text or zip files and imports them into the folder, then shows what came in. */
export function ImportButton({ db, folder }: { db: LocalCache; folder: Named }) {
  const input = useRef<HTMLInputElement>(null);
  const [result, setResult] = useState<ImportSummary | { error: string } | null>(null);
  const [busy, setBusy] = useState(false);

  const importChosen = async (files: File[]) => {
    setBusy(true);
    try {
      const chosen = await Promise.all(
        files.map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })),
      );
      const { importFiles } = await import('./importFiles');
      setResult(await importFiles(db, folder.id, chosen));
    } catch (failure) {
      setResult({ error: failureText(failure) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <button
        type="button"
        className="ws-icon-button"
        aria-label="Import notes"
        title="Import Markdown, text or .zip files"
        disabled={busy}
        onClick={() => input.current?.click()}
      >
        <Icon name="upload" />
      </button>
      <input
        ref={input}
        type="file"
        multiple
        accept={ACCEPT}
        hidden
        aria-label="Files to import"
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = '';
          if (files.length > 0) void importChosen(files);
        }}
      />
      {result ? <ImportReport folderName={folder.name} result={result} onClose={() => setResult(null)} /> : null}
    </>
  );
}

function ImportReport({
  folderName,
  result,
  onClose,
}: {
  folderName: string;
  result: ImportSummary | { error: string };
  onClose: () => void;
}) {
  let body: ReactNode;
  if ('error' in result) {
    body = <p role="alert">Nothing was imported: {result.error}</p>;
  } else {
    const count = result.imported.length;
    body = (
      <>
        <p>
          {count === 0
            ? 'Nothing was imported.'
            : `Imported ${count} ${count === 1 ? 'note' : 'notes'} into ${folderName}.`}
        </p>
        {result.failures.length > 0 ? (
          <>
            <p className="muted">
              {result.failures.length === 1 ? 'This file was left out:' : 'These files were left out:'}
            </p>
            <ul className="transfer-failures">
              {result.failures.map((failure) => (
                <li key={failure.name}>
                  <strong>{failure.name}</strong>: {failure.reason}
                </li>
              ))}
            </ul>
          </>
        ) : null}
      </>
    );
  }
  return (
    <Modal title="Import" onClose={onClose}>
      <div className="transfer-report">
        {body}
        <button type="button" className="btn btn-primary" data-autofocus onClick={onClose}>
          Done
        </button>
      </div>
    </Modal>
  );
}
