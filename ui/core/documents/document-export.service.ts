import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { firstValueFrom } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { BusyService } from '../feedback/busy.service';
import { HostBridge } from '../host/host-bridge.service';
import { quietFailures } from '../http/report-context';
import { StorageKeys, localStore } from '../session/storage-keys';
import { NatureLoader } from '../shop/nature-loader.service';
import { blobBase64 } from './blob-base64';
import {
  documentBody,
  documentFileName,
  type DocumentExtra,
  type DocumentType,
} from './document-request';
import { saveFile } from './save-file';

/** How long a printed document's address stays valid: the new window must have read it by then. */
const PRINT_URL_LIFETIME_MS = 60_000;

/**
 * Has the service render a document as PDF, then saves it or prints it: in
 * a browser through a window that prints itself, in the desktop host through
 * the host's print dialog. Invoices, proformas, delivery notes, credit
 * receipts, the inventory and the accounting statements all go through here.
 */
@Injectable({ providedIn: 'root' })
export class DocumentExport {
  private readonly http = inject(HttpClient);
  private readonly data = inject(DataService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly natures = inject(NatureLoader);
  private readonly host = inject(HostBridge);

  /** Saves the document under `fileName`, else "<type>-<id>.pdf". */
  async download(
    type: DocumentType,
    id: string | number = 0,
    fileName?: string,
    extra: DocumentExtra = {},
  ): Promise<void> {
    this.busy.show();
    this.toasts.info('Génération du PDF...', 'Export');
    try {
      const pdf = await this.render(type, id, extra);
      saveFile(pdf, documentFileName(type, id, fileName));
      this.toasts.success('PDF téléchargé avec succès', 'Succès');
    } catch (failure) {
      console.error('Génération du PDF impossible', failure);
      this.toasts.error('Erreur lors de la génération du PDF.', 'Erreur');
    } finally {
      this.busy.hide();
    }
  }

  /**
   * Prints the document: in the desktop host through its print dialog, in a
   * browser from a new window that prints it once loaded.
   */
  async print(
    type: DocumentType,
    id: string | number = 0,
    extra: DocumentExtra = {},
  ): Promise<void> {
    this.busy.show();
    this.toasts.info("Préparation de l'impression...", 'Impression');
    try {
      const pdf = await this.render(type, id, extra);
      if (this.host.isHost()) {
        // The host's webview shows a PDF but never finishes loading it nor
        // prints it: the host prints the bytes itself. A cancelled dialog
        // is the user's choice, not a failure.
        await this.host.printPdf(
          await blobBase64(pdf),
          documentFileName(type, id).replace(/\.pdf$/, ''),
        );
      } else {
        this.openForPrint(pdf);
      }
      // A blocked window prints nothing, yet the document was ready.
      this.toasts.success('Document prêt à imprimer', 'Succès');
    } catch (failure) {
      console.error("Préparation de l'impression impossible", failure);
      this.toasts.error("Erreur lors de la préparation de l'impression", 'Erreur');
    } finally {
      this.busy.hide();
    }
  }

  private render(type: DocumentType, id: string | number, extra: DocumentExtra): Promise<Blob> {
    const body = documentBody(type, id, extra, {
      contextShopId: this.natures.getCurrentBoutique()?.id,
      storedShopId: localStore.get(StorageKeys.boutiqueId),
    });
    return firstValueFrom(
      this.http.post(ApiEndpoints.PDF_GENERATE, body, {
        headers: this.data.getHeaders().set('Content-Type', 'application/json'),
        responseType: 'blob',
        // Our own toast names the failure; the generic one would repeat it.
        context: quietFailures(),
      }),
    );
  }

  private openForPrint(pdf: Blob): void {
    const url = URL.createObjectURL(new Blob([pdf], { type: 'application/pdf' }));
    const opened = window.open(url, '_blank');
    if (opened) {
      opened.addEventListener('load', () => {
        opened.focus();
        opened.print();
      });
    }
    setTimeout(() => URL.revokeObjectURL(url), PRINT_URL_LIFETIME_MS);
  }
}
